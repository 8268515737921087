/*
 * Reads a whole property file through POSIX calls into key/value entries, and looks keys up in
 * order with ASCII case folded. Entries are written back through a temporary file that is renamed
 * over the original. Parse does all the splitting, while Load and Save only move bytes. Fd closes
 * the descriptor on every return path.
 */
#include "Lib/util/CPropertyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "Lib/util/Numbers.h"
#include "Lib/util/TextCase.h"
#include "Lib/util/TextRuns.h"

namespace {

// Owns a descriptor and closes it at scope exit unless Close already did.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    // Closes now, reporting whether the data reached the file.
    bool Close()
    {
        const int fd = m_fd;
        // Cleared first so the destructor does not close it again.
        m_fd = -1;
        return close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        // A write of zero bytes or an error ends writing as a failure.
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::vector<CPropertyFile::Entry> CPropertyFile::Parse(std::string_view text)
{
    // Only the text before the first NUL is parsed.
    text = text.substr(0, text.find('\0'));
    // Starts with one empty entry; each carriage return opens the next.
    std::vector<Entry> raw(1);
    bool inValue = false;
    for (const char c : text) {
        if (c == '\r') {
            raw.emplace_back();
            inValue = false;
        } else if (c == '\n') {
            // Line feeds are dropped, so lines end at '\r' alone; a file using only '\n' becomes a
            // single entry.
            continue;
        } else if (c == '=' && !inValue) {
            inValue = true;
        } else {
            (inValue ? raw.back().value : raw.back().key) += c;
        }
    }
    std::vector<Entry> entries;
    for (auto& entry : raw) {
        entry.key = util::TrimBlanks(entry.key);
        entry.value = util::TrimBlanks(entry.value);
        // Blank lines produce no entry.
        if (entry.key.empty() && entry.value.empty()) {
            continue;
        }
        // A key starting with "//" and longer than two characters marks a comment line; a bare
        // "//" key is kept.
        if (entry.key.size() > 2 && entry.key.starts_with("//")) {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

int CPropertyFile::Load()
{
    m_entries.clear();
    // Entries are cleared first, so a failed open or read leaves none.
    Fd fd(open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return 0;
    }
    // At most kMaxReadBytes are read; the rest of a larger file is ignored.
    std::string text(kMaxReadBytes, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = read(fd.Get(), text.data() + got, text.size() - got);
        if (n < 0) {
            return 0;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    m_entries = Parse(text);
    return 1;
}

int CPropertyFile::Save()
{
    std::string text;
    for (const auto& entry : m_entries) {
        text += entry.key + " = " + entry.value + "\r\n";
    }
    // The process id in the temporary name keeps two processes from writing the same temporary
    // file.
    const std::string temporary = m_path + ".new." + std::to_string(getpid());
    Fd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0) {
        return 0;
    }
    // Each step runs only if the previous one succeeded; fsync before rename makes the new
    // contents durable before the name switches to them.
    const bool stored = WriteAll(fd.Get(), text) && fsync(fd.Get()) == 0 && fd.Close() &&
                        std::rename(temporary.c_str(), m_path.c_str()) == 0;
    if (!stored) {
        // Removes the temporary after any failed step.
        unlink(temporary.c_str());
        return 0;
    }
    return 1;
}

size_t CPropertyFile::IndexOf(const std::string& key) const
{
    size_t i = 0;
    // The first match wins among duplicate keys.
    while (i < m_entries.size() && !util::EqualsNoCase(m_entries[i].key, key)) {
        ++i;
    }
    return i;
}

int CPropertyFile::GetValue(const std::string& key, std::string& value) const
{
    const size_t i = IndexOf(key);
    if (i == m_entries.size()) {
        return 0;
    }
    value = m_entries[i].value;
    return 1;
}

int CPropertyFile::GetInt(const std::string& key, int& number) const
{
    // Zero also for a missing key.
    number = 0;
    const size_t i = IndexOf(key);
    if (i == m_entries.size()) {
        return 0;
    }
    number = util::ParseLeadingInt(m_entries[i].value);
    return 1;
}

int CPropertyFile::SetValue(const std::string& key, const std::string& value, int save)
{
    const size_t i = IndexOf(key);
    if (i == m_entries.size()) {
        // A new key goes after all existing entries.
        m_entries.push_back({key, value});
    } else {
        m_entries[i].value = value;
    }
    if (save != 0) {
        Save();
    }
    return 1;
}

int CPropertyFile::SetInt(const std::string& key, int number)
{
    // Changes only the entries in memory; Save writes them.
    return SetValue(key, std::to_string(number), 0);
}
