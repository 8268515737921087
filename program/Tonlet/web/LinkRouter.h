#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The links by which the service's pages drive the program: "app://" addresses, and the chat pages' requests
// written as "javascript:" calls. A link is matched against the table's prefixes in order, case ignored, and the
// first match wins; the table ends with "app://" itself, which takes any other such link without a message.
class LinkRouter {
public:
    struct Row {
        const char* prefix;
        std::uint32_t message;  // 0: cancelled and dropped
    };

    // What the program does with an address.
    struct Route {
        const Row* row = nullptr;  // null: not a link, the address loads normally
        // The link's parameters: a "javascript:" request whole, otherwise what follows the first "?" (empty
        // without one).
        std::string parameters;

        bool IsLink() const { return row != nullptr; }
        std::uint32_t Message() const { return row == nullptr ? 0 : row->message; }
    };

    static std::span<const Row> Table();
    static Route Match(const std::string& address);
    // Whether a message of the table is sent at once (its handler runs before the link returns) rather than
    // posted.
    static bool IsSentAtOnce(std::uint32_t message);
};
