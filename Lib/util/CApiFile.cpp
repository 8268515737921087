/*
 * Wraps a C stdio stream opened in binary mode for reading or writing. Each object holds at most
 * one open file, and the destructor closes it. The whole-file helpers open a local object, do a
 * single transfer and rely on Close, called directly or by the destructor.
 */
#include "Lib/util/CApiFile.h"

#include "Lib/util/ApiCommon.h"

bool CApiFile::Open(const char* pPath, const char* mode)
{
    if (!API_ASSERT(m_pFile == NULL) || pPath == nullptr) {
        return false;
    }
    m_pFile = std::fopen(pPath, mode);
    return m_pFile != nullptr;
}

bool CApiFile::OpenRead(const char* pPath)
{
    // On glibc the e flag opens the file close-on-exec, so child processes do not inherit the
    // descriptor.
    return Open(pPath, "rbe");
}

bool CApiFile::OpenWrite(const char* pPath)
{
    return Open(pPath, "wbe");
}

int CApiFile::Read(void* pData, int nLength)
{
    if (!API_ASSERT(m_pFile != NULL)) {
        return 0;
    }
    if (nLength <= 0) {
        return nLength;
    }
    // fread may return fewer bytes than asked for at end of file or on an error.
    return static_cast<int>(std::fread(pData, 1, static_cast<size_t>(nLength), m_pFile));
}

int CApiFile::Write(const void* pData, int nLength)
{
    if (!API_ASSERT(m_pFile != NULL)) {
        return 0;
    }
    if (nLength <= 0) {
        return nLength;
    }
    return static_cast<int>(std::fwrite(pData, 1, static_cast<size_t>(nLength), m_pFile));
}

bool CApiFile::Close()
{
    if (m_pFile == nullptr) {
        return true;
    }
    const bool bFlushed = std::fclose(m_pFile) == 0;
    // The handle is dropped even when fclose fails, because the stream may not be used after
    // fclose in any case.
    m_pFile = nullptr;
    return bFlushed;
}

int CApiFile::WriteWholeFile(const char* pPath, const void* pData, int nLength)
{
    CApiFile file;
    if (!file.OpenWrite(pPath)) {
        return -1;
    }
    const int nWritten = file.Write(pData, nLength);
    // The bytes may still sit in the stream's buffer: only the close tells whether they reached the file.
    return file.Close() ? nWritten : -1;
}

int CApiFile::ReadWholeFile(const char* pPath, void* pBuffer, int nLength)
{
    CApiFile file;
    if (!file.OpenRead(pPath)) {
        return -1;
    }
    return file.Read(pBuffer, nLength);
}
