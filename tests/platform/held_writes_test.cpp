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
