// Style containers: their tree from lines, forms and style files.

#include "tests/vector/core/style_fixture.h"

#include "rtl/file_stream.h"
#include "rtl/filer.h"
#include "rtl/streams.h"
#include "util/data_folders.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_resources.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using core_testing::StyleTest;
using core_testing::StyleTree;
using core_testing::Template;

// A program folder and a current directory of their own, each with a style file of the same
// name but another tag.
class StyleFileTest : public StyleTest {
protected:
  // Both folders hold styles/dark.kpstyle, and the tag inside tells which copy was loaded. A third
  // file exists only under the current directory, to show that a relative name does not fall back
  // to it.
  StyleFileTest() {
    const std::filesystem::path base = std::getenv("HOME");
    program = base / "program";
    elsewhere = base / "elsewhere";
    std::filesystem::create_directories(program / "styles");
    std::filesystem::create_directories(elsewhere / "styles");
    WriteFileAtomic((program / "styles/dark.kpstyle").string(),
                    StyleTree(Template("testbuttonstyle", "program")));
    WriteFileAtomic((elsewhere / "styles/dark.kpstyle").string(),
                    StyleTree(Template("testbuttonstyle", "current")));
    WriteFileAtomic((elsewhere / "only-here.kpstyle").string(),
                    StyleTree(Template("testbuttonstyle", "current")));
    // Both old values are saved before they are replaced, for the destructor to put back.
    saved_program_folder = ProgramFolder;
    ProgramFolder = Utf8ToWide(program.string() + "/");
    saved_cwd = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere);
  }
  // The current directory and ProgramFolder belong to the whole process; left changed, they would
  // leak into later tests. This runs before the base fixture's own destructor.
  ~StyleFileTest() override {
    std::filesystem::current_path(saved_cwd);
    ProgramFolder = saved_program_folder;
  }
  // Gives the tag of the loaded button style, or "none" both for a container without a tree and
  // for a tree without that style.
  std::string RootTag(TkpResources *container) {
    TkpObject *root = container->Root();
    TkpObject *found = root ? root->FindResource("testbuttonstyle") : nullptr;
    return found ? found->TagString() : "none";
  }
  std::filesystem::path program, elsewhere, saved_cwd;
  WideString saved_program_folder;
};

TEST_F(StyleFileTest, ARelativeFileNameResolvesAgainstTheProgramFolder) {
  TLocal<TkpResources> container{nullptr};
  container.SetFileName("styles/dark.kpstyle");
  EXPECT_EQ(RootTag(&container), "program");
  // Never against the current directory, even when only it has the file.
  TLocal<TkpResources> other{nullptr};
  other.SetFileName("only-here.kpstyle");
  EXPECT_EQ(other.Root(), nullptr);
  // An absolute name loads as it is.
  other.SetFileName((elsewhere / "only-here.kpstyle").string());
  EXPECT_EQ(RootTag(&other), "current");
}

// While the container is marked as loading, a file name is only remembered. The tree is built in
// Loaded, and the scene that was given the container beforehand can then style its button from it.
TEST_F(StyleFileTest, TheFileIsLoadedAfterTheFormIsReadAndStylesItsScenes) {
  auto *container = new TkpResources(nullptr);
  container->SetState(csLoading, true);
  container->SetFileName("styles/dark.kpstyle");
  EXPECT_EQ(container->Root(), nullptr);
  scene->SetStyle(container);
  TkpTestButton *button = Button();
  // The mark is cleared before Loaded is called, since it is what holds the file back.
  container->SetState(csLoading, false);
  container->Loaded();
  button->ApplyResource();
  EXPECT_EQ(StyleTag(button), "program");
  container->Free();
  // A freed container must also take itself out of the scene, which would otherwise keep a
  // dangling pointer.
  EXPECT_EQ(scene->GetStyle(), nullptr);
}

TEST_F(StyleTest, AFormCarriesTheTreeAsResourcesBinOnlyWhenThereIsOne) {
  TLocal<TTestForm> form{nullptr};
  // Made with the form as owner, so it is written with the form; its name is how the copy's
  // container is found again.
  auto *container = new TkpResources(&form);
  container->SetName("Styles");
  EXPECT_FALSE(core_testing::Contains(core_testing::WriteText(&form), "ResourcesBin"));
  TLocal<TkpWideStringList> lines;
  lines.SetTextStr(Utf8ToWide(StyleTree(Template("panelstyle", "saved"))));
  // Builds the tree from the lines, so from here on there is something to write.
  container->SetResource(&lines);
  const std::string text = core_testing::WriteText(&form);
  EXPECT_TRUE(core_testing::Contains(text, "ResourcesBin"));

  TLocal<TTestForm> copy{nullptr};
  // Reading the text into a second form proves the round trip: the style and its tag come back
  // from the stream alone.
  ASSERT_TRUE(core_testing::ReadText(text, &copy));
  auto *read = dynamic_cast<TkpResources *>(copy.FindComponent("Styles"));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->Root(), nullptr);
  EXPECT_EQ(read->Root()->FindResource("panelstyle")->TagString(), "saved");
  // The lines are filled from the tree on request, without rebuilding it.
  TkpObject *root = read->Root();
  read->FillStrings();
  // The same pointer as before: a rebuilt tree would break references held to the old one.
  EXPECT_EQ(read->Root(), root);
  EXPECT_TRUE(core_testing::Contains(WideToUtf8(read->Resource()->GetTextStr()), "panelstyle"));
}

// Two kinds of failure end alike, with no tree and no exception out of SetResource: text that
// breaks off where a value is due, and well-formed text that names an unknown class. The container
// stays usable after the first failure and takes the second set of lines.
TEST_F(StyleTest, UnreadableLinesLeaveNoTree) {
  TLocal<TkpResources> container{nullptr};
  TLocal<TkpWideStringList> lines;
  lines.SetTextStr(u"object TkpBackground\n  Width = \n");
  container.SetResource(&lines);
  EXPECT_EQ(container.Root(), nullptr);
  lines.SetTextStr(u"object TkpNoSuchClass\nend\n");
  container.SetResource(&lines);
  EXPECT_EQ(container.Root(), nullptr);
}

} // namespace
