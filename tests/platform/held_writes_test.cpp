#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/files.h"

namespace fs = std::filesystem;

TEST(HeldWritesTest, WritesInTheFolderStayInMemoryUntilFlushedOnce) {
    engine::TempDirectory held("held"), other("other");
    const fs::path save = held.path() / "data.json", elsewhere = other.path() / "data.json";
    {
        engine::HeldWrites hold(held.path());
        ASSERT_TRUE(engine::WriteAllTextAtomic(save, "first").ok());
        ASSERT_TRUE(engine::WriteAllTextAtomic(save, "second").ok());
        ASSERT_TRUE(engine::WriteAllTextAtomic(elsewhere, "outside").ok());
        // Nothing on disk yet, but the game reads what it wrote.
        EXPECT_FALSE(fs::exists(save));
        EXPECT_TRUE(engine::FileExists(save));
        EXPECT_EQ(*engine::ReadAllText(save), "second");
        EXPECT_FALSE(engine::ReadAllText(save, 3).ok());        // the size limit still holds
        EXPECT_EQ(*engine::ReadAllText(elsewhere), "outside");  // other folders as ever
        EXPECT_EQ(hold.HeldWriteCount(), 2u);
        // A second holder of another folder holds that one.
        engine::HeldWrites second(other.path());
        ASSERT_TRUE(engine::WriteAllTextAtomic(elsewhere, "held too").ok());
        EXPECT_EQ(*engine::ReadAllText(elsewhere), "held too");
        second.Discard();
        EXPECT_EQ(*engine::ReadAllText(elsewhere), "outside");
        ASSERT_TRUE(hold.Flush().ok());
        EXPECT_EQ(*engine::ReadAllText(save), "second");
        // After the flush writes go to disk again.
        ASSERT_TRUE(engine::WriteAllTextAtomic(save, "third").ok());
    }
    EXPECT_EQ(*engine::ReadAllText(save), "third");
    // Going away without a flush writes what is held.
    {
        engine::HeldWrites hold(held.path().string() + "/");
        ASSERT_TRUE(engine::WriteAllTextAtomic(save, "fourth").ok());
        EXPECT_EQ(*engine::ReadAllText(save), "fourth");
    }
    EXPECT_FALSE(engine::HeldWrites::AnyActive());
    std::error_code ec;
    EXPECT_EQ(fs::file_size(save, ec), 6u);
}

TEST(HeldWritesTest, AHeldMakerRunsOnlyWhenItsTextIsReadOrWritten) {
    engine::TempDirectory held("held"), other("other");
    const fs::path save = held.path() / "data.json";
    int made = 0;
    auto maker = [&made](const std::string& text) {
        return [&made, text] {
            ++made;
            return text;
        };
    };
    {
        engine::HeldWrites hold(held.path());
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(engine::WriteAllTextAtomic(save, maker("save " + std::to_string(i))).ok());
        EXPECT_EQ(made, 0);
        EXPECT_EQ(*engine::ReadAllText(save), "save 99");  // made when read back, once
        EXPECT_EQ(*engine::ReadAllText(save), "save 99");
        EXPECT_EQ(made, 1);
        ASSERT_TRUE(engine::WriteAllTextAtomic(save, maker("last")).ok());
        // A maker that throws fails the flush, naming the file.
        const fs::path broken = held.path() / "broken.json";
        ASSERT_TRUE(engine::WriteAllTextAtomic(broken, [&]() -> std::string {
                        throw std::runtime_error("no text");
                    }).ok());
        EXPECT_FALSE(engine::FileExists(broken));
        engine::Status flushed = hold.Flush();
        ASSERT_FALSE(flushed.ok());
        EXPECT_NE(flushed.error().find("broken.json"), std::string::npos) << flushed.error();
        EXPECT_EQ(made, 2);
    }
    EXPECT_EQ(*engine::ReadAllText(save), "last");
    // Outside a held folder the maker runs at once.
    ASSERT_TRUE(engine::WriteAllTextAtomic(other.path() / "x.json", maker("now")).ok());
    EXPECT_EQ(made, 3);
    EXPECT_EQ(*engine::ReadAllText(other.path() / "x.json"), "now");
}
