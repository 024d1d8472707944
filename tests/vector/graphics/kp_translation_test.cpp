/*
 * Checks how shown texts follow a change of language. The fixture is itself the scene services:
 * loading or resetting a table makes the translation code call UpdateSceneLang for the registered
 * scenes, and the fixture then passes its shown texts through Translate again. Since those texts
 * are already translated, a switch has to run backwards to the originals before the new table
 * applies. The last test covers collecting, where Translate gathers the texts it is given. The
 * tables and the scene registry are global, so TearDown frees them between tests.
 */
#include "vector/graphics/kp_translation.h"

#include "tests/support/temp_dir.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_scene_services.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Two scenes whose objects show texts: every language update passes each shown text through
// Translate again, as applying the styles does.
class TranslationTest : public testing::Test, public IkpSceneServices {
protected:
  void SetUp() override {
    RegisterScene(SceneA());
    RegisterScene(SceneB());
  }
  // Called once for each scene in an update. Both scenes are recorded to check the order, but only
  // the first counts and retranslates; otherwise one update would count twice and translate the
  // texts twice.
  void UpdateSceneLang(IplScene *scene) override {
    order.push_back(scene);
    if (scene != SceneA())
      return;
    ++updates;
    for (WideString &text : shown)
      text = Translate(text);
  }
  void TearDown() override {
    FreeTranslationTables();
    FreeObjectRegistries();
  }

  // The scenes are only compared, never called.
  static IplScene *SceneA() { return reinterpret_cast<IplScene *>(0x1000); }
  static IplScene *SceneB() { return reinterpret_cast<IplScene *>(0x2000); }

  void Load(std::vector<std::string> lines) { LoadLangFromStrings(lines); }

  // "Open" and "open" differ only in case, which shows that a match must be exact.
  std::vector<WideString> shown = {u"Open", u"open", u"Close", u"Save"};
  std::vector<IplScene *> order;
  int updates = 0;
  // Declared last, so it is destroyed first, while the members that UpdateSceneLang uses still
  // exist.
  ScopedSceneServices scoped{*this};
};

TEST_F(TranslationTest, WithoutATableTextsPassUnchanged) {
  EXPECT_EQ(Translate(u"Open"), u"Open");
  EXPECT_EQ(Translate(u""), u"");
  EXPECT_EQ(TranslationList(), nullptr);
  EXPECT_EQ(CollectLangStrings(), nullptr);
  ResetLang();
  EXPECT_EQ(updates, 0);
}

TEST_F(TranslationTest, TranslatesExactOriginalsOnly) {
  // "Close=" has an empty translation, so the text stays "Close" rather than vanishing. "a=b=c"
  // splits at the first "=", giving "a" the translation "b=c".
  Load({"Open=Öffnen", "Close=", "a=b=c", "Save=Speichern"});
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(order, (std::vector<IplScene *>{SceneA(), SceneB()})); // in list order
  EXPECT_EQ(shown, (std::vector<WideString>{u"\u00D6ffnen", u"open", u"Close", u"Speichern"}));
  EXPECT_EQ(Translate(u"a"), u"b=c");
  EXPECT_EQ(Translate(u"a=b"), u"a=b"); // an original ends at its first "="
}

TEST_F(TranslationTest, SwitchingGivesOriginalsBackFirst) {
  Load({"Open=Öffnen", "Save=Speichern"});
  // "Speichern" has no entry in the new table. It becomes "Save" again only because the backward
  // pass runs first; without that pass it would stay German.
  Load({"Open=Ouvrir"});
  EXPECT_EQ(updates, 3); // forward, back, forward
  EXPECT_EQ(shown, (std::vector<WideString>{u"Ouvrir", u"open", u"Close", u"Save"}));
  ResetLang();
  EXPECT_EQ(shown, (std::vector<WideString>{u"Open", u"open", u"Close", u"Save"}));
  EXPECT_EQ(TranslationList(), nullptr);
  EXPECT_FALSE(ReverseTranslation());
}

TEST_F(TranslationTest, LoadsFromAFile) {
  TempDir dir;
  // The length is given because the text holds zero bytes: a 2-byte mark and seven 2-byte units
  // make 16.
  WriteFile(dir / "de.txt", std::string("\xFF\xFE"
                                        "O\0p\0e\0n\0=\0Z\0u\0",
                                        16));
  LoadLangFromFile(Utf8ToWide((dir / "missing.txt").string()));
  EXPECT_EQ(updates, 0);
  LoadLangFromFile(Utf8ToWide((dir / "de.txt").string()));
  EXPECT_EQ(shown[0], u"Zu");
}

TEST_F(TranslationTest, LoadingTheTableIntoItselfIsSafe) {
  Load({"Open=Auf"});
  // The source is the very table being replaced, so its lines must be read before the old table is
  // let go.
  LoadLangFromStrings(TranslationList());
  EXPECT_EQ(Translate(u"Open"), u"Auf");
}

TEST_F(TranslationTest, CollectsEachTextOnceInOrder) {
  Load({"Open=Auf"});
  CollectLangStart(); // drops the table
  EXPECT_EQ(TranslationList(), nullptr);
  // Five calls leave three entries: the second "b" is a duplicate, "B" counts as another text, and
  // the empty one is not collected.
  for (const char16_t *text : {u"b", u"a", u"b", u"B", u""})
    Translate(text);
  TkpWideStringList *collected = CollectLangStrings();
  ASSERT_NE(collected, nullptr);
  EXPECT_EQ(collected->CommaText(), u"a,b,B");
  CollectLangStart(); // keeps what was collected
  EXPECT_EQ(CollectLangStrings()->Count(), 3);
  CollectLangFinish();
  EXPECT_EQ(CollectLangStrings(), nullptr);
}

} // namespace
