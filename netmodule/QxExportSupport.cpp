/*
 * Provides the shared helpers for the exports: the report of an exception that reached an export,
 * the copy of text into a client buffer, and the reading and writing of serialized records across
 * the module boundary. All three copy helpers leave the client's buffer untouched whenever they
 * answer failure.
 */
#include "netmodule/QxExportSupport.h"

#include <cstring>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

void QxReportException() noexcept
{
    // The report itself allocates; should that fail too, the failure value is all the client gets.
    try {
        // g_ApiAssert is called with a fixed message, so the report gives this file and line
        // rather than where the exception was thrown.
        g_ApiAssert(__FILE__, __LINE__, "no exception leaves an export");
    } catch (...) {
    }
}

int QxCopyIfShorter(std::string_view text, char* pBuffer, std::int32_t nSize)
{
    // The >= keeps one byte for the NUL. A 5-character text needs a size of at least 6; at size 5
    // the answer is 0 and nothing is written.
    if (pBuffer == nullptr || nSize <= 0 || text.size() >= static_cast<std::size_t>(nSize)) {
        return 0;
    }
    std::memcpy(pBuffer, text.data(), text.size());
    pBuffer[text.size()] = '\0';
    return 1;
}

bool QxDecodeRecord(const std::uint8_t* pBytes, std::int32_t nLength, CApiSerialObj& clsRecord)
{
    if (!API_ASSERT(pBytes != NULL && nLength > 0)) {
        return false;
    }
    CApiSerial clsSerial;
    clsSerial.SetBuffer(pBytes, nLength);
    clsSerial.ReadObj(clsRecord);
    // Any failed read leaves the serial in error, and that becomes the false answer. clsRecord may
    // be partly filled by then.
    return API_ASSERT(!clsSerial.IsError());
}

bool QxCopyRecord(const CApiSerial& clsRecord, std::uint8_t* pOut, std::int32_t* pLength)
{
    // The size check comes before any copy. So 8 bytes of room for a 12-byte record answers false
    // with the buffer and *pLength unchanged.
    if (!API_ASSERT(pOut != NULL && pLength != NULL) || *pLength < clsRecord.GetSize()) {
        return false;
    }
    // An empty record copies nothing, yet still sets *pLength to 0 and answers true.
    if (clsRecord.GetSize() > 0) {
        std::memcpy(pOut, clsRecord.GetData(), static_cast<std::size_t>(clsRecord.GetSize()));
    }
    *pLength = clsRecord.GetSize();
    return true;
}
