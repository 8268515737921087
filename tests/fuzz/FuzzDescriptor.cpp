// Feeds arbitrary descriptor pages, line by line as a fetch would, to the descriptor.
#include <cstddef>
#include <cstdint>
#include <string>

#include "program/Tonlet/app/Tonlet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ServiceDescriptor descriptor;
    std::string page(reinterpret_cast<const char*>(data), size);
    bool insideMarkup = false;
    size_t start = 0;
    while (start < page.size()) {
        const size_t end = page.find('\n', start);
        // The line keeps its newline, the way a fetch would hand it over.
        std::string line = page.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        start = end == std::string::npos ? page.size() : end + 1;
        // `insideMarkup` carries over from line to line, so a tag that spans several lines is
        // still stripped.
        StripTags(line, insideMarkup);
        descriptor.ParseDescriptorLine(line);
    }
    // The address check and the session query get the whole raw page, with its tags left in.
    descriptor.IsServiceAddress(page);
    std::string query;
    AppendSessionQuery(query, page);
    return 0;
}
