/*
 * Checks the Secret Service password store two ways: with the session bus address taken out of the
 * environment, where every call must fail, and against a running keyring, where CP949 passwords
 * are stored, overwritten, read back and cleared. The keyring fixture skips when no service
 * answers, unless the test variable says a keyring was started, in which case it fails. TearDown
 * clears both names, so a test that stops early leaves nothing behind in the keyring.
 */
#include "platform/secret/SecretPlatform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Lib/util/Util.h"

namespace {

constexpr const char* kBusVariable = "DBUS_SESSION_BUS_ADDRESS";

// Hides the session bus for as long as it lives.
class WithoutSessionBus {
public:
    WithoutSessionBus()
    {
        // Only a set variable is saved, so an unset one stays unset after the destructor.
        if (const char* address = std::getenv(kBusVariable)) {
            m_saved = address;
        }
        unsetenv(kBusVariable);
    }
    ~WithoutSessionBus()
    {
        if (m_saved) {
            setenv(kBusVariable, m_saved->c_str(), 1);
        }
    }
    // Copying is deleted so that two objects never both restore the variable.
    WithoutSessionBus(const WithoutSessionBus&) = delete;
    WithoutSessionBus& operator=(const WithoutSessionBus&) = delete;

private:
    std::optional<std::string> m_saved;
};

// Runs first, before anything has connected to a bus, and passes the same way whether a keyring runs or not:
// with one running, a false here shows the store did not go looking for it.
TEST(LibsecretStoreTest, WithoutSessionBusNothingIsStoredOrFound)
{
    const WithoutSessionBus noBus;
    platform::LibsecretStore store;

    EXPECT_FALSE(store.IsAvailable());
    EXPECT_FALSE(store.Store("velomira-test", "secret"));
    EXPECT_FALSE(store.Lookup("velomira-test").has_value());
    EXPECT_FALSE(store.Clear("velomira-test"));
}

class LibsecretStoreKeyringTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (m_store.IsAvailable()) {
            return;
        }
        if (std::getenv("VELOMIRA_TEST_KEYRING") != nullptr) {
            FAIL() << "run_with_keyring.sh started a keyring, but no Secret Service answers";
        }
        GTEST_SKIP() << "no Secret Service answers on this session bus";
    }

    void TearDown() override
    {
        if (m_store.IsAvailable()) {
            m_store.Clear(m_name);
            m_store.Clear(m_otherName);
        }
    }

    platform::LibsecretStore m_store;
    // The process id keeps runs that share one keyring from touching each other's entries, and the
    // second name shows that each call reaches only its own entry.
    const std::string m_name = util::Cp949::FromUtf8Lossy("벨로미라 시험 ") + std::to_string(getpid());
    const std::string m_otherName = m_name + " 2";
};

TEST_F(LibsecretStoreKeyringTest, KeepsOverwritesAndClearsAKoreanPassword)
{
    const std::string password = util::Cp949::FromUtf8Lossy("비밀번호1");
    const std::string other = util::Cp949::FromUtf8Lossy("다른 암호");

    // Clearing a name that was never stored counts as success, so TearDown can clear
    // unconditionally.
    EXPECT_TRUE(m_store.Clear(m_name)) << "clearing what was never stored succeeds";
    EXPECT_FALSE(m_store.Lookup(m_name).has_value());

    ASSERT_TRUE(m_store.Store(m_name, password));
    ASSERT_TRUE(m_store.Store(m_otherName, other));
    EXPECT_EQ(m_store.Lookup(m_name), password);
    EXPECT_EQ(m_store.Lookup(m_otherName), other);

    ASSERT_TRUE(m_store.Store(m_name, "second"));
    EXPECT_EQ(m_store.Lookup(m_name), "second");
    EXPECT_EQ(m_store.Lookup(m_otherName), other);

    // The failed store must leave the earlier value "second" in place.
    EXPECT_FALSE(m_store.Store(m_name, "\xff\xff")) << "bytes that are not CP949 are not stored";
    EXPECT_EQ(m_store.Lookup(m_name), "second");

    EXPECT_TRUE(m_store.Clear(m_name));
    EXPECT_FALSE(m_store.Lookup(m_name).has_value());
    EXPECT_EQ(m_store.Lookup(m_otherName), other);

    // Another object asks the service afresh and finds what the first left behind.
    platform::LibsecretStore later;
    ASSERT_TRUE(later.IsAvailable());
    EXPECT_FALSE(later.Lookup(m_name).has_value());
    EXPECT_EQ(later.Lookup(m_otherName), other);
}

}  // namespace
