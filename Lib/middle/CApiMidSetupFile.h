#pragma once

#include <cstdint>

class CApiString;
class CApiStringArray;

// The module's setup file (key/value lines), reached through its handle. Results that are texts or lists are
// cleared first and filled only when the module answers success. Without a handle every operation is reported
// ("m_hSetupFile != NULL") and answers its failure value; the module is not called then.
class CApiMidSetupFile {
public:
    // What the module's answers fit in, terminator included.
    enum { enStringSize = 256, enManySize = 1024, enRawSize = 16384 };

    explicit CApiMidSetupFile(void* hSetupFile) : m_hSetupFile(hSetupFile) {}
    virtual ~CApiMidSetupFile() = default;
    CApiMidSetupFile(const CApiMidSetupFile&) = delete;
    CApiMidSetupFile& operator=(const CApiMidSetupFile&) = delete;

    // Brackets a series of NoLock reads.
    virtual void Lock();
    virtual void UnLock();
    virtual void SetFileName(const char* pPath);
    virtual void DeleteAll();
    // 1 when the file was read; a file that cannot be read keeps the entries there were.
    virtual int ReloadFile();
    // 1 when the key exists; nValue is 0 unless it does.
    virtual int GetIntVal(const char* pKey, std::int32_t& nValue);
    // 1 when the key exists. A value of enStringSize bytes or more still answers 1 but leaves strValue empty.
    virtual int GetStringVal(const char* pKey, CApiString& strValue);
    // The texts under pPrefix + "1" ... pPrefix + N, N being the value of pPrefix + "Count"; 0 when they do not
    // fit in enManySize bytes.
    virtual int GetMany(const char* pPrefix, CApiStringArray& arValues);
    virtual int GetIntNoLock(const char* pKey, std::int32_t& nValue);
    // 1 when the value (empty for a missing key) fits in enStringSize bytes.
    virtual int GetStringNoLock(const char* pKey, CApiString& strValue);
    // The file's text as it is now on disk; 0 when it does not fit in enRawSize bytes.
    virtual int GetRawData(CApiString& strText);
    // Writes the text as the whole file; the entries stay as they were until ReloadFile.
    virtual int SaveRawData(const char* pText);

    void* GetHandle() const { return m_hSetupFile; }

private:
    bool HasHandle() const;

    void* const m_hSetupFile;
};
