/*
 * Checks which links SystemLinks::OpenURL lets through to its opener. With the recording opener,
 * accepted links are collected for TakeRecorded, while a refused link returns false, records
 * nothing and logs one error. An installed opener takes the place of the recording, and a false
 * from it comes back out of OpenURL.
 */
#include "platform/engine/system_links.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

using engine::SystemLinks;

namespace {

struct SystemLinksTest : ::testing::Test {
    engine::Engine run;  // the opener belongs to a run; a new one records
    engine::LogCapture log;
};

}  // namespace

TEST_F(SystemLinksTest, OnlyStorePageLinksAreAccepted) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"market://details?id=com.confectory.game", true},
        {"market://details?id=a.b_2.C3", true},
        {"market://details?id=", false},
        {"market://details?id=game", false},  // one name is not an identifier
        {"market://details?id=com..game", false},
        {"market://details?id=com.game.", false},
        {"market://details?id=com.9game", false},
        {"market://details?id=com.game&x=1", false},
        {"market://details?id=com.game; rm -rf ~", false},
        {"market://details?id=com.game\n", false},
        {"https://example.com", false},
        {"file:///etc/passwd", false},
        {"--help market://details?id=com.game", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each case, so that the single error counted below belongs to this link
        // alone.
        log.Clear();
        EXPECT_EQ(SystemLinks::OpenURL(c.url), c.accepted);
        auto recorded = SystemLinks::TakeRecorded();
        if (c.accepted) {
            EXPECT_EQ(recorded, std::vector<std::string>{c.url});
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_TRUE(recorded.empty());
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
        }
    }
}

TEST_F(SystemLinksTest, AnInstalledOpenerGetsTheLinkUnchanged) {
    std::vector<std::string> given;
    SystemLinks::SetOpener([&](const std::string& url) {
        given.push_back(url);
        // The link is valid, so the false that OpenURL returns for it can only be the opener's own
        // answer.
        return false;
    });
    EXPECT_FALSE(SystemLinks::OpenURL(SystemLinks::StorePageLink("com.confectory.game")));
    // Refused before the opener is called, so given keeps its one entry.
    EXPECT_FALSE(SystemLinks::OpenURL("https://example.com"));
    EXPECT_EQ(given, std::vector<std::string>{"market://details?id=com.confectory.game"});
    EXPECT_TRUE(SystemLinks::TakeRecorded().empty());
    // The installed lambda refers to the local given, so it is replaced before given goes out of
    // scope.
    SystemLinks::UseRecordingOpener();
}
