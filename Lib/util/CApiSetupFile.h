#pragma once

#include <cstdint>
#include <string>

#include "Lib/util/CApiLock.h"
#include "Lib/util/CApiObjArray.h"
#include "Lib/util/CApiSetupItem.h"
#include "Lib/util/CApiString.h"

// The network module's key/value setup file: "key = value" lines read whole from a text file, kept in file order.
// Keys are found without regard to case (ASCII letters folded), the first of equal keys wins. The operations take
// the flat arguments of the module's exports and answer 1 for success and 0 for failure; an out-buffer gets a text
// and its NUL only when the text is shorter than the buffer.
//
// Every operation but the NoLock getters takes the file's lock, which is re-entrant: a caller that reads a series
// of values with the NoLock getters brackets them with Lock and UnLock to see one consistent state of the file.
class CApiSetupFile {
public:
    // Only the head of a file is read; a larger file is cut there.
    static constexpr int kMaxFileBytes = 16384;

    CApiSetupFile() = default;
    virtual ~CApiSetupFile() = default;
    CApiSetupFile(const CApiSetupFile&) = delete;
    CApiSetupFile& operator=(const CApiSetupFile&) = delete;

    virtual void Lock();
    virtual void UnLock();
    // Stores the path trimmed at both ends; the entries stay until the next ReloadFile.
    virtual void SetFileName(const char* pPath);
    // Forgets the path and every entry.
    virtual void DeleteAll();
    // Reads and parses the file. A file that cannot be read, is empty or holds a NUL in its head answers 0 and
    // leaves the entries as they were.
    virtual std::int32_t ReloadFile();
    // *pValue is the value read as a decimal number (0 when it does not begin with one), or 0 for a missing key.
    virtual std::int32_t GetIntVal(const char* pKey, std::int32_t* pValue);
    // 1 whenever the key exists, even when the value does not fit and the buffer is left as it was.
    virtual std::int32_t GetStringVal(const char* pKey, char* pBuffer, std::int32_t nSize);
    // The texts of the keys prefix + "1" ... prefix + N, N being the number under prefix + "Count" ("" for a
    // missing key), serialized as an int32 count followed by each text. 1 when the list fits in *pLength bytes,
    // which then becomes its size; 0 and the buffer untouched otherwise.
    virtual std::int32_t GetMany(const char* pKeyPrefix, char* pOut, std::int32_t* pLength);
    virtual std::int32_t GetIntNoLock(const char* pKey, std::int32_t* pValue);
    // The value, or "" for a missing key; 1 when it fitted, 0 (buffer untouched) when it did not.
    virtual std::int32_t GetStringNoLock(const char* pKey, char* pBuffer, std::int32_t nSize);
    // The file's text as it is on disk now, under the same rules as ReloadFile; *pLength becomes its length.
    virtual std::int32_t GetRawData(char* pBuffer, std::int32_t* pLength);
    // Replaces the file with the text. The entries are not parsed again; 1 only when every byte reached the file.
    virtual std::int32_t SaveRawData(const char* pText);

    // The path, then "Index = n" and each entry; without a text the lines go to the trace buffer.
    void Trace(CApiString* pStr);

private:
    // The value of the first entry with the key (trimmed), or null. The caller holds the lock.
    const CApiString* FindValue(const char* pKey) const;
    // The head of the file, when it can be used. The caller holds the lock.
    bool ReadText(std::string& text) const;
    void AddLine(CApiString strLine);

    CApiString m_strFileName;
    CApiLock m_clsLock;
    CApiObjArray<CApiSetupItem> m_clsEntries;
};
