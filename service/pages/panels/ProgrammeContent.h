#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "service/pages/programme/ProgrammeGrid.h"

namespace obk {

// What a programme plays and what its listeners write, made up from the service's own catalogues. The choice
// follows from the programme and the day alone, so the side panel, the listener's browser and a reload show the
// same songs and posts.
class ProgrammeContent {
public:
    struct Song {
        CivilStamp at;
        const char* title;   // UTF-8
        const char* artist;  // UTF-8
    };

    struct Post {
        CivilStamp at;
        const char* nick;  // UTF-8
        std::string text;  // UTF-8; may name the programme
    };

    // The songs of the airing, one about every twelve minutes from its start to its end.
    static std::vector<Song> Playlist(const ProgrammeGrid::Airing& airing);
    // The newest posts about the programme before "now", newest first.
    static std::vector<Post> Posts(const ProgrammeGrid::Slot& programme, const CivilStamp& now, std::size_t count);
};

}  // namespace obk
