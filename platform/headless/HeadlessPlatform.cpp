/*
 * Points every entry of the services table at a fake owned by this object and passes the root
 * folder to the folder fake. The table holds pointers to members, so it is valid only while this
 * HeadlessPlatform lives, and the OS version it reports is fixed.
 */
#include "platform/headless/HeadlessPlatform.h"

namespace platform {

HeadlessPlatform::HeadlessPlatform(std::string rootFolder) : folders(std::move(rootFolder))
{
    m_services.loop = &loop;
    m_services.http = &http;
    m_services.clock = &clock;
    m_services.random = &random;
    m_services.instanceLock = &instanceLock;
    m_services.partnerLock = &partnerLock;
    m_services.instanceChannel = &instanceChannel;
    m_services.processes = &processes;
    m_services.urlOpener = &urlOpener;
    m_services.modules = &modules;
    m_services.folders = &folders;
    m_services.profile = &profile;
    m_services.secrets = &secrets;
    m_services.media = &media;
    m_services.peers = &peers;
    m_services.web = &web;
    m_services.osVersion = OsVersion{6, 1, true};
}

}  // namespace platform
