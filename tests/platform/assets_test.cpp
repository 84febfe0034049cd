#include "platform/engine/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/files.h"

namespace fs = std::filesystem;

namespace {

// A font the assets folder ships is used; without one the system's DejaVu
// copy (fonts-dejavu-core, which the Debian package depends on instead of a
// copy); with neither, the shipped path, for the message that names it.
TEST(FontFileTest, ShippedFontFirstThenTheSystemsThenTheShippedPath) {
    engine::TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    const fs::path& assets = dir.path();
    const fs::path shipped = assets / "fonts" / "DejaVuSans.ttf";
    const fs::path system = fs::path(engine::kSystemFontsDirectory) / "DejaVuSans.ttf";

    EXPECT_EQ(engine::FontFile(assets, "NoSuchFont.ttf"), assets / "fonts" / "NoSuchFont.ttf");
    EXPECT_EQ(engine::FontFile(assets, "DejaVuSans.ttf"),
              fs::is_regular_file(system) ? system : shipped);

    fs::create_directories(shipped.parent_path());
    std::ofstream(shipped) << "a font";
    EXPECT_EQ(engine::FontFile(assets, "DejaVuSans.ttf"), shipped);
    // A folder of that name is no font: the system's copy is taken.
    fs::create_directories(assets / "fonts" / "DejaVuSans-Bold.ttf");
    const fs::path systemBold = fs::path(engine::kSystemFontsDirectory) / "DejaVuSans-Bold.ttf";
    if (fs::is_regular_file(systemBold)) {
        EXPECT_EQ(engine::FontFile(assets, "DejaVuSans-Bold.ttf"), systemBold);
    }
}

}  // namespace
