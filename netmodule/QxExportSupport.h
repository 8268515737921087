#pragma once

// What every export of the module shares: default visibility for the declared exports (everything else in the
// module is hidden), the guard that keeps exceptions inside, and the out-buffer rules.
#include <cstdint>
#include <string_view>

#include "Lib/util/CApiString.h"

#pragma GCC visibility push(default)
#include "netmodule/contract/QxNetModule10.h"
#pragma GCC visibility pop

class CApiSerial;
class CApiSerialObj;

// Logs an exception that reached an export; the export then answers its failure value.
void QxReportException() noexcept;

// Runs the body of an export: an exception never crosses the module's boundary, it becomes the failure value.
template <typename TResult, typename TBody>
TResult QxGuard(TResult failure, TBody&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        QxReportException();
        return failure;
    }
}

template <typename TBody>
void QxGuardVoid(TBody&& body) noexcept
{
    try {
        body();
    } catch (...) {
        QxReportException();
    }
}

// Copies a text and its NUL when the text is shorter than the buffer: 1. Otherwise, and without a buffer, the
// buffer stays as it was: 0.
int QxCopyIfShorter(std::string_view text, char* pBuffer, std::int32_t nSize);

// Reads one record from the bytes a client passed; false (reported) when they are missing or do not hold it.
bool QxDecodeRecord(const std::uint8_t* pBytes, std::int32_t nLength, CApiSerialObj& clsRecord);

// Gives a serialized record back through an out-buffer of *pLength bytes: when it fits, copies it, sets
// *pLength to its size and answers true; otherwise leaves both as they were.
bool QxCopyRecord(const CApiSerial& clsRecord, std::uint8_t* pOut, std::int32_t* pLength);

// The trace exports' rule: without a buffer (null, or a size of 0 or less) the lines go to the trace buffer and
// the answer is 1; with one, the text is copied when it is shorter than the buffer (1) and not at all when it is
// not (0). fnTrace writes the lines into the text it gets, or to the trace buffer for a null one, and answers 0
// when it has nothing to trace, which is then the answer.
template <typename TTrace>
int QxTraceInto(char* pBuffer, std::int32_t nSize, TTrace&& fnTrace)
{
    if (pBuffer == nullptr || nSize <= 0) {
        return fnTrace(nullptr) != 0 ? 1 : 0;
    }
    CApiString strText;
    if (fnTrace(&strText) == 0) {
        return 0;
    }
    return QxCopyIfShorter(strText.View(), pBuffer, nSize);
}
