/*
 * Keeps one kind of client report and serves it back. Record joins the fields into one line and
 * hands it to the store under this kind. AddRoute registers a GET handler on Path that reads every
 * line of the kind back, in the order the store returns them.
 */
#include "service/store/RecordedEvents.h"

#include <httplib.h>

#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"
#include "service/server/UrlCoding.h"
#include "service/store/Store.h"

namespace obk {

RecordedEvents::RecordedEvents(Store& store, std::string kind) : m_store(store), m_kind(std::move(kind))
{
}

std::string RecordedEvents::Path() const
{
    return "/obk/recorded/" + m_kind;
}

bool RecordedEvents::Record(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) const
{
    std::string line;
    for (const auto& [name, value] : fields) {
        // "&" goes only between fields, never before the first.
        if (!line.empty()) {
            line += '&';
        }
        // Names are written as given and are not encoded; only values are.
        line.append(name);
        line += '=';
        // Values are cut before encoding, so one value can still take up to three times
        // kMostValueBytes. For example ("name", "a b") becomes "name=a%20b".
        line += UrlCoding::Encode(value.substr(0, kMostValueBytes));
    }
    return m_store.RecordEvent(m_kind, line);
}

void RecordedEvents::Answer(bool recorded, httplib::Response& response)
{
    if (!recorded) {
        response.status = 500;
        AnswerText().Value("result", "error").Send(response);
        return;
    }
    AnswerText().Value("result", "ok").Send(response);
}

void RecordedEvents::AddRoute(RouteTable& routes) const
{
    // The handler copies the kind but holds the store by reference, so the store must outlive the
    // route table.
    routes.Get(Path(), [&store = m_store, kind = m_kind](const httplib::Request&, httplib::Response& response) {
        // An empty optional means the read failed; a kind with no reports gives an empty answer.
        const std::optional<std::vector<std::string>> lines = store.Events(kind);
        if (!lines) {
            response.status = 500;
            AnswerText().Value("result", "error").Send(response);
            return;
        }
        AnswerText answer;
        for (const std::string& line : *lines) {
            answer.Line(line);
        }
        answer.Send(response);
    });
}

}  // namespace obk
