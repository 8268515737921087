/*
 * Keeps a setup file as a list of key and value items parsed from its lines, and answers lookups
 * into that list. Most public methods hold one lock for their whole run; the NoLock lookups do not
 * take it, and Lock and UnLock expose it to callers. SetFileName only records the path. ReloadFile
 * reads the file, splits it at newlines and rebuilds the list through AddLine, so lookups find
 * nothing until a reload succeeds. Lookups go through FindValue, which trims the key and compares
 * it without regard to case. GetMany packs a numbered family of keys into the serializer's format;
 * GetRawData and SaveRawData move the whole file text unparsed.
 */
#include "Lib/util/CApiSetupFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiFile.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiStringArray.h"
#include "Lib/util/Numbers.h"
#include "Lib/util/SplitByToken.h"
#include "Lib/util/TextCase.h"

namespace {

// Copies the text and a NUL when the text is shorter than the buffer.
bool CopyIfShorter(std::string_view text, char* pBuffer, std::int32_t nSize)
{
    // With a buffer of 4, "abc" fits with its NUL, while "abcd" is refused and the buffer is left
    // untouched.
    if (nSize <= 0 || text.size() >= static_cast<size_t>(nSize)) {
        return false;
    }
    std::copy(text.begin(), text.end(), pBuffer);
    pBuffer[text.size()] = '\0';
    return true;
}

// The number that the digits spell in plain decimal ("7", "12"; not "07", "+7" or "7a"), or 0.
std::int32_t ParseIndex(std::string_view digits)
{
    // At most 10 digits are accepted, so the int64 below cannot overflow. A value past INT32_MAX,
    // such as 2147483648, also yields 0. Since list indexes start at 1, 0 never names one.
    if (digits.empty() || digits.size() > 10 || digits[0] < '1' || digits[0] > '9') {
        return 0;
    }
    std::int64_t nIndex = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        nIndex = nIndex * 10 + (c - '0');
    }
    return nIndex <= INT32_MAX ? static_cast<std::int32_t>(nIndex) : 0;
}

// The key a lookup of prefix + nIndex searches for.
CApiString ListKey(const char* pKeyPrefix, std::int32_t nIndex)
{
    CApiString strNumber;
    strNumber.FormatInt(nIndex);
    CApiString strKey(pKeyPrefix);
    strKey += strNumber;
    // The trim matches FindValue's, so leading spaces of the prefix drop out of the key.
    strKey.Trim();
    return strKey;
}

}  // namespace

void CApiSetupFile::Lock()
{
    m_clsLock.Lock();
}

void CApiSetupFile::UnLock()
{
    m_clsLock.UnLock();
}

void CApiSetupFile::SetFileName(const char* pPath)
{
    if (!API_ASSERT(pPath != nullptr)) {
        return;
    }
    CApiString strPath(pPath);
    // Trimmed before the lock is taken, because only the stored name is shared.
    strPath.Trim();
    CApiAutoLock lock(m_clsLock);
    m_strFileName.Attach(strPath);
}

void CApiSetupFile::DeleteAll()
{
    CApiAutoLock lock(m_clsLock);
    m_strFileName.Empty();
    m_clsEntries.RemoveAll();
}

std::int32_t CApiSetupFile::ReloadFile()
{
    CApiAutoLock lock(m_clsLock);
    std::string text;
    // A failed read returns before the list is cleared, so the entries of the last good load stay
    // in use.
    if (!ReadText(text)) {
        return 0;
    }
    CApiStringArray clsLines;
    SplitByToken(clsLines, false, text.c_str(), "\n");
    m_clsEntries.RemoveAll();
    for (int nIndex = 0; nIndex < clsLines.GetSize(); ++nIndex) {
        AddLine(*clsLines.GetAt(nIndex));
    }
    return 1;
}

std::int32_t CApiSetupFile::GetIntVal(const char* pKey, std::int32_t* pValue)
{
    CApiAutoLock lock(m_clsLock);
    return GetIntNoLock(pKey, pValue);
}

std::int32_t CApiSetupFile::GetStringVal(const char* pKey, char* pBuffer, std::int32_t nSize)
{
    if (!API_ASSERT(pBuffer != nullptr)) {
        return 0;
    }
    CApiAutoLock lock(m_clsLock);
    const CApiString* pValue = FindValue(pKey);
    if (pValue == nullptr) {
        return 0;
    }
    // The answer is 1 whenever the key exists. The buffer receives the value only when it fits
    // with its NUL.
    CopyIfShorter(pValue->View(), pBuffer, nSize);
    return 1;
}

std::int32_t CApiSetupFile::GetMany(const char* pKeyPrefix, char* pOut, std::int32_t* pLength)
{
    if (!API_ASSERT(pKeyPrefix != nullptr && pOut != nullptr && pLength != nullptr)) {
        return 0;
    }
    CApiAutoLock lock(m_clsLock);
    std::int32_t nCount = 0;
    GetIntNoLock((std::string(pKeyPrefix) + "Count").c_str(), &nCount);
    // A missing or negative count gives a list holding just the count 0.
    nCount = std::max(nCount, 0);
    // Every text takes at least its NUL, so a count the buffer cannot hold is refused before the list is built:
    // the count comes from the file and may be as large as an int.
    if (std::int64_t{4} + nCount > *pLength) {
        return 0;
    }
    // The file holds only a few of the N keys; find those in one pass over the entries instead of a lookup per
    // index, so the work follows the size of the file and of the list, not N times the file.
    CApiString strHead(pKeyPrefix);
    // Only leading spaces are removed. ListKey's trim drops those of the prefix but keeps any
    // between prefix and number, so the digits begin at this length.
    strHead.TrimLeft();
    const size_t nDigitsAt = static_cast<size_t>(strHead.GetLength());
    std::map<std::int32_t, const CApiString*> clsFound;
    for (int nEntry = 0; nEntry < m_clsEntries.GetSize(); ++nEntry) {
        const CApiSetupItem& clsItem = *m_clsEntries.GetAt(nEntry);
        const std::string_view key = clsItem.m_strKey.View();
        // A key no longer than the prefix has no digits to read.
        if (key.size() <= nDigitsAt) {
            continue;
        }
        const std::int32_t nIndex = ParseIndex(key.substr(nDigitsAt));
        // Only the first entry for an index is kept, the same one FindValue would return.
        if (nIndex == 0 || nIndex > nCount || clsFound.contains(nIndex)) {
            continue;
        }
        // The digits alone do not show that the prefix matched; comparing the whole key, without
        // regard to case, does.
        if (util::EqualsNoCase(key, ListKey(pKeyPrefix, nIndex).View())) {
            clsFound.emplace(nIndex, &clsItem.m_strValue);
        }
    }
    CApiSerial clsList;
    clsList.WriteInt(nCount);
    // The map is ordered by index, so one iterator walking alongside 1..N picks up each value in
    // turn.
    auto itFound = clsFound.begin();
    for (std::int32_t nIndex = 1; nIndex <= nCount; ++nIndex) {
        if (itFound != clsFound.end() && itFound->first == nIndex) {
            clsList.WriteString(*itFound->second);
            ++itFound;
        } else {
            // An index absent from the file is sent as an empty string. With prefix Item,
            // ItemCount=3 and only Item2=b, the list is the count 3, then "", "b", "", each with
            // its NUL.
            clsList.WriteString("");
        }
    }
    // Values can be longer than the earlier estimate assumed, so the finished list is measured
    // again before anything is copied.
    if (clsList.GetSize() > *pLength) {
        return 0;
    }
    std::memcpy(pOut, clsList.GetData(), static_cast<size_t>(clsList.GetSize()));
    *pLength = clsList.GetSize();
    return 1;
}

std::int32_t CApiSetupFile::GetIntNoLock(const char* pKey, std::int32_t* pValue)
{
    if (!API_ASSERT(pValue != nullptr)) {
        return 0;
    }
    *pValue = 0;
    // Since *pValue is already 0, a missing key answers 0 and leaves the value at 0.
    const CApiString* pText = FindValue(pKey);
    if (pText == nullptr) {
        return 0;
    }
    *pValue = util::ParseLeadingInt(pText->View());
    return 1;
}

std::int32_t CApiSetupFile::GetStringNoLock(const char* pKey, char* pBuffer, std::int32_t nSize)
{
    if (!API_ASSERT(pKey != nullptr && pBuffer != nullptr)) {
        return 0;
    }
    const CApiString* pValue = FindValue(pKey);
    // A missing key reads as an empty text, which fits any buffer of at least 1 byte and so
    // answers 1.
    return CopyIfShorter(pValue != nullptr ? pValue->View() : std::string_view{}, pBuffer, nSize) ? 1 : 0;
}

std::int32_t CApiSetupFile::GetRawData(char* pBuffer, std::int32_t* pLength)
{
    if (!API_ASSERT(pBuffer != nullptr && pLength != nullptr)) {
        return 0;
    }
    CApiAutoLock lock(m_clsLock);
    std::string text;
    // The whole text plus its NUL must fit. *pLength then becomes the length without the NUL: a
    // 9-byte file read into 10 bytes gives 9.
    if (!ReadText(text) || !CopyIfShorter(text, pBuffer, *pLength)) {
        return 0;
    }
    *pLength = static_cast<std::int32_t>(text.size());
    return 1;
}

std::int32_t CApiSetupFile::SaveRawData(const char* pText)
{
    if (!API_ASSERT(pText != nullptr)) {
        return 0;
    }
    const size_t nLength = std::strlen(pText);
    // Keeps the length inside the int that Write takes.
    if (!API_ASSERT(nLength <= static_cast<size_t>(INT_MAX))) {
        return 0;
    }
    CApiAutoLock lock(m_clsLock);
    CApiFile clsFile;
    if (!clsFile.OpenWrite(m_strFileName)) {
        return 0;
    }
    // A short write counts as a failure, even though the file is still closed.
    const bool bWritten = clsFile.Write(pText, static_cast<int>(nLength)) == static_cast<int>(nLength);
    // stdio keeps the tail in its buffer; a full disk shows only when it is written out on closing.
    const bool bFlushed = clsFile.Close();
    return bWritten && bFlushed ? 1 : 0;
}

void CApiSetupFile::Trace(CApiString* pStr)
{
    CApiAutoLock lock(m_clsLock);
    ApiTraceField(pStr, "m_strFileName", m_strFileName);
    m_clsEntries.Trace(pStr);
}

const CApiString* CApiSetupFile::FindValue(const char* pKey) const
{
    if (!API_ASSERT(pKey != nullptr)) {
        return nullptr;
    }
    CApiString strKey(pKey);
    strKey.Trim();
    for (int nIndex = 0; nIndex < m_clsEntries.GetSize(); ++nIndex) {
        const CApiSetupItem& clsItem = *m_clsEntries.GetAt(nIndex);
        // The first entry with the key wins, so when two lines share a key, the earlier one in the
        // file is used.
        if (util::EqualsNoCase(clsItem.m_strKey.View(), strKey.View())) {
            return &clsItem.m_strValue;
        }
    }
    return nullptr;
}

bool CApiSetupFile::ReadText(std::string& text) const
{
    // Reads at most kMaxFileBytes into a zero-filled buffer, then cuts the buffer to the bytes
    // actually read.
    text.assign(kMaxFileBytes, '\0');
    const int nRead = CApiFile::ReadWholeFile(m_strFileName, text.data(), kMaxFileBytes);
    // An empty file and an unreadable one both count as failure, so ReloadFile keeps the old
    // entries.
    if (nRead <= 0) {
        return false;
    }
    text.resize(static_cast<size_t>(nRead));
    // A NUL inside the text fails the read. ReloadFile passes the text on through c_str, where it
    // would end early.
    return text.find('\0') == std::string::npos;
}

// The line is taken by value, so trimming changes only this copy.
void CApiSetupFile::AddLine(CApiString strLine)
{
    strLine.Trim();
    // Lines of 2 characters or fewer are skipped, so "a=1" is the shortest entry kept. Lines
    // starting with // are comments.
    if (strLine.GetLength() <= 2 || strLine.View().starts_with("//")) {
        return;
    }
    CApiString strKey;
    CApiString strValue;
    const int nEqual = strLine.Find('=');
    // Without an '=', or with one in first place, the whole trimmed line becomes the key and the
    // value stays empty, so "=5" is stored as the key "=5".
    if (nEqual <= 0) {
        strKey.Attach(strLine);
    } else {
        strKey.SetString(strLine, nEqual);
        strValue = strLine.GetData() + nEqual + 1;
        // Trimmed after the split, so "Port = 80" gives the key "Port" and the value "80".
        strKey.Trim();
        strValue.Trim();
    }
    m_clsEntries.Add(std::make_unique<CApiSetupItem>(strKey, strValue));
}
