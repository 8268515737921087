// skingen: draws the program's default skin packs.
//   skingen --out DIR [--pack ID ...] [--preview DIR]
// writes DIR/<pack>/Skin.txt and the pack's images for every pack named (all packs when none is), and with
// --preview a PNG picture of each of their windows.

#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/skingen/PackWriter.h"
#include "tools/skingen/PreviewWriter.h"

namespace {

int Usage()
{
    std::cerr << "usage: skingen --out DIR [--pack ID ...] [--preview DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::string preview;
    std::vector<std::string_view> packs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--pack") {
            packs.emplace_back(argv[++i]);
        } else if (arg == "--preview") {
            preview = argv[++i];
        } else {
            return Usage();
        }
    }
    if (out.empty()) {
        return Usage();
    }
    if (packs.empty()) {
        const auto all = PackWriter::Packs();
        packs.assign(all.begin(), all.end());
    }
    try {
        const PackWriter writer(out);
        for (const auto pack : packs) {
            writer.Write(pack);
        }
        if (!preview.empty()) {
            const PreviewWriter pictures(out);
            for (const auto pack : packs) {
                pictures.Write(pack, preview);
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "skingen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
