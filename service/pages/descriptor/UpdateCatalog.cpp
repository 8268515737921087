#include "service/pages/descriptor/UpdateCatalog.h"

#include "service/server/RouteTable.h"

namespace obk {

namespace {

struct Pack {
    const char* id;
    const char* version;
    const char* name;
    const char* file;
    const char* size;
};

constexpr Pack kSkins[] = {
    {"skin1", "1.0", "코뿔소 기본", "/download/skin/skin1.zip", "612352"},
    {"skin2", "1.0", "초원의 아침", "/download/skin/skin2.zip", "598016"},
    {"skin3", "1.0", "한밤의 라디오", "/download/skin/skin3.zip", "634880"},
    {"skin4", "1.0", "봄날 산책", "/download/skin/skin4.zip", "587776"},
    {"_common_", "1.0", "공통 이미지", "/download/skin/_common_.zip", "245760"},
    {"emoticon", "1.0", "이모티콘", "/download/skin/emoticon.zip", "131072"},
};

// A tab skin unpacks into the folder of the skin pack with the same id, so its archive needs a name of its
// own there.
constexpr Pack kTabs[] = {
    {"skin1", "1.0", "기본 탭", "/download/tab/skin1_tab.zip", "81920"},
    {"skin2", "1.0", "초원 탭", "/download/tab/skin2_tab.zip", "86016"},
};

constexpr Pack kLibraries[] = {
    {"dll1", "1.0", "QxNetModule10", "/download/lib/libQxNetModule10.so", "184320"},
    {"dll2", "1.0", "QxMixerRDll", "/download/lib/libQxMixerRDll.so", "61440"},
};

template <std::size_t N>
AnswerText PackList(const Pack (&packs)[N], const ServiceAddresses& addresses)
{
    AnswerText list;
    for (const Pack& pack : packs) {
        list.Fields({pack.id, pack.version, pack.name, addresses.Http(pack.file), pack.size});
    }
    return list;
}

AnswerText LibraryList(const ServiceAddresses& addresses)
{
    AnswerText list;
    for (const Pack& library : kLibraries) {
        // The last field is a number the client keeps with each library record and does not act on.
        list.Fields({library.id, library.version, library.name, addresses.Http(library.file), library.size, "0"});
    }
    return list;
}

}  // namespace

UpdateCatalog::UpdateCatalog(const ServiceAddresses& addresses)
    : m_skins(PackList(kSkins, addresses)), m_tabs(PackList(kTabs, addresses)), m_libraries(LibraryList(addresses))
{
}

void UpdateCatalog::AddRoutes(RouteTable& routes) const
{
    routes.GetFixed(kSkinInfoPath, m_skins);
    routes.GetFixed(kTabInfoPath, m_tabs);
    routes.GetFixed(kLibraryInfoPath, m_libraries);
}

}  // namespace obk
