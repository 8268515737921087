#pragma once

#include <cstdio>
#include <string>

// A file opened whole for reading or writing. Counts are bytes; a length of 0 or less is returned unchanged.
class CApiFile {
public:
    CApiFile() = default;
    ~CApiFile() { Close(); }
    CApiFile(const CApiFile&) = delete;
    CApiFile& operator=(const CApiFile&) = delete;

    bool OpenRead(const char* pPath);
    bool OpenWrite(const char* pPath);
    int Read(void* pData, int nLength);
    int Write(const void* pData, int nLength);
    // False when buffered bytes could not be written out; closing a closed file succeeds.
    bool Close();

    // -1 when the file cannot be opened (or, when writing, cannot be closed), else the bytes written or read.
    static int WriteWholeFile(const char* pPath, const void* pData, int nLength);
    static int ReadWholeFile(const char* pPath, void* pBuffer, int nLength);

private:
    bool Open(const char* pPath, const char* mode);

    std::FILE* m_pFile = nullptr;
};
