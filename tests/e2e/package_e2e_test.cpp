// Installing the viewer as a Debian desktop expects it, and its .deb package.
#include "viewer_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testsupport::runCommand;

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quelvane-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Width and height from a PNG file's header chunk.
std::pair<int, int> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto word = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG") << file;
    return {word(16), word(20)};
}

void expectDesktopLayout(const fs::path& usr) {
    const fs::path program = usr / "bin/quelvane";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);

    const fs::path entry = usr / "share/applications/quelvane.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry));
    const testsupport::CommandResult valid = runCommand({"desktop-file-validate", entry}, "");
    EXPECT_EQ(valid.status.code, 0);
    EXPECT_EQ(valid.out + valid.err, "");

    for (int size : {48, 64, 128}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = usr / "share/icons/hicolor" / dir / "apps/quelvane.png";
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size));
    }

    const fs::path manual = usr / "share/man/man1/quelvane.1.gz";
    ASSERT_TRUE(fs::is_regular_file(manual));
    const testsupport::CommandResult rendered =
        runCommand({"sh", "-c", "zcat \"$0\" | groff -man -ww -Tutf8 -P-cbou", manual}, "");
    EXPECT_EQ(rendered.status.code, 0);
    EXPECT_EQ(rendered.err, ""); // no warnings
    // Plain text, no overstriking: the section headings read as they are.
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "USAGE", "OPTIONS",
                                "EXIT STATUS", "ENVIRONMENT", "SEE ALSO"}) {
        EXPECT_NE(rendered.out.find(section), std::string::npos) << section;
    }
}

TEST(Install, PutsEveryFileWhereDebianLooks) {
    TempDir root;
    const testsupport::CommandResult install =
        runCommand({"env", "DESTDIR=" + root.path().string(), "cmake", "--install",
                    QUELVANE_BUILD_DIR, "--prefix", "/usr"},
                   "");
    ASSERT_EQ(install.status.code, 0) << install.err;
    expectDesktopLayout(root.path() / "usr");
}

TEST(DebianPackage, InstallsAndRunsFromItsContents) {
    TempDir work;
    const testsupport::CommandResult pack = runCommand(
        {"sh", "-c", "cd \"$0\" && cpack -G DEB -B \"$1\"", QUELVANE_BUILD_DIR, work.path()}, "",
        std::chrono::seconds(120));
    ASSERT_EQ(pack.status.code, 0) << pack.out << pack.err;
    fs::path deb;
    for (const fs::directory_entry& e : fs::directory_iterator(work.path())) {
        if (e.path().extension() == ".deb") {
            deb = e.path();
        }
    }
    ASSERT_FALSE(deb.empty());
    EXPECT_TRUE(deb.filename().string().starts_with("quelvane_")) << deb;

    const testsupport::CommandResult fields = runCommand({"dpkg-deb", "-f", deb}, "");
    EXPECT_NE(fields.out.find("Package: quelvane"), std::string::npos);
    EXPECT_NE(fields.out.find("Section: graphics"), std::string::npos);
    EXPECT_NE(fields.out.find("Maintainer: "), std::string::npos);
    const std::size_t depends = fields.out.find("Depends: ");
    ASSERT_NE(depends, std::string::npos);
    const std::string dependsLine =
        fields.out.substr(depends, fields.out.find('\n', depends) - depends);
    EXPECT_NE(dependsLine.find("libglut"), std::string::npos) << dependsLine;

    const fs::path root = work.path() / "root";
    ASSERT_EQ(runCommand({"dpkg-deb", "-x", deb, root}, "").status.code, 0);
    expectDesktopLayout(root / "usr");

    e2e::Viewer viewer({(root / "usr/bin/quelvane").string()});
    EXPECT_TRUE(viewer.running());
    viewer.key("Escape");
    const testsupport::ExitStatus status = viewer.waitForExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 1);
}

} // namespace
