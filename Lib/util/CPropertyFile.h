#pragma once

#include <string>
#include <string_view>
#include <vector>

// A small text file of "key=value" lines ending in "\r\n", in the program's code page: the description file of
// a skin pack and the update file list. Results are 1 for success and 0 for failure.
class CPropertyFile {
public:
    static constexpr size_t kMaxReadBytes = 32768;

    void SetFileName(const std::string& path) { m_path = path; }
    const std::string& FileName() const { return m_path; }

    // Reads the file anew; a missing or unreadable file leaves no entries and answers 0.
    int Load();
    // Writes every entry as "key = value\r\n". The file is replaced whole, so a crash while saving leaves the
    // old file or the new one, never a broken one.
    int Save();

    // Keys are compared with ASCII letters folded.
    int GetValue(const std::string& key, std::string& value) const;
    int GetInt(const std::string& key, int& number) const;
    int SetValue(const std::string& key, const std::string& value, int save);
    int SetInt(const std::string& key, int number);

    struct Entry {
        std::string key;
        std::string value;
    };
    const std::vector<Entry>& Entries() const { return m_entries; }

    // The entries of a file's text, as Load reads them.
    static std::vector<Entry> Parse(std::string_view text);

private:
    // The position of the first entry with the key, or the number of entries when there is none.
    size_t IndexOf(const std::string& key) const;

    std::string m_path;
    std::vector<Entry> m_entries;
};
