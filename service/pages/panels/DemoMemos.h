#pragma once

#include <chrono>
#include <span>

namespace obk {

// The memos every member finds in the stand-in's memo tab, the newest first; as many of them as the member has
// new memos count as new. The store keeps counts, not memos, so these are the same for everyone.
class DemoMemos {
public:
    struct Memo {
        int id;
        const char* sender;       // the id a reply goes to
        const char* senderName;   // UTF-8
        const char* programmeId;  // the programme the memo is about; empty for none
        std::chrono::minutes age;  // how long before now it arrived
        const char* subject;      // UTF-8
        const char* text;         // UTF-8
    };

    static std::span<const Memo> All();
    // Null for an id of no memo.
    static const Memo* Find(int id);
};

}  // namespace obk
