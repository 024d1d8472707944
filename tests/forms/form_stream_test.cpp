/*
 * Checks that forms are built from stream resources, written back, and extended by a derived
 * class's resource. A resource is registered for a class, and CreateForm then creates the form,
 * reads the ancestor's resource before the derived one and binds handlers by their published
 * names. Reading problems go to the application's OnException, which the fixture collects in
 * errors. A damaged resource therefore still yields a form, and the tests look at both the form
 * and the messages.
 */
#include "forms/form_resources.h"
#include "forms/timer.h"
#include "rtl/class_builder.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using forms_testing::FormsTest;

// A form class and one derived from it, each with a stream resource; handlers by name.
class TfrmBase : public TForm {
  TAMSEL_CLASS(TfrmBase, TForm)
public:
  using TForm::TForm;
  // The sender is cast without a check, so this handler may be bound only to events of components.
  void ButtonClick(TObject *Sender) {
    clicked.push_back(static_cast<TComponent *>(Sender)->Name());
  }
  void FormCreate(TObject *) { created = true; }
  std::vector<std::string> clicked;
  bool created = false;
};

class TfrmDerived : public TfrmBase {
  TAMSEL_CLASS(TfrmDerived, TfrmBase)
public:
  using TfrmBase::TfrmBase;
};

// The strings are what a resource writes after OnClick or OnCreate; renaming one here breaks the
// binding in kBase.
TAMSEL_PUBLISH(TfrmBase, b) {
  b.Method<&TfrmBase::ButtonClick>("ButtonClick");
  b.Method<&TfrmBase::FormCreate>("FormCreate");
}
// Nothing new is published, yet ButtonClick still works on the derived form because it is found
// through TfrmBase.
TAMSEL_PUBLISH(TfrmDerived, b) {}

// Panel1 is written first but has TabOrder 1, while Edit1 follows with TabOrder 0. Creation order
// and tab order differ on purpose, so a mix-up of the two shows.
constexpr const char *kBase = R"(object frmBase: TfrmBase
  Left = 10
  Top = 20
  Width = 300
  Height = 200
  Caption = 'Base'
  KeyPreview = True
  OnCreate = FormCreate
  object Panel1: TProbe
    Left = 0
    Top = 0
    Width = 200
    Height = 100
    TabOrder = 1
    object Button1: TProbe
      Left = 5
      Top = 6
      Width = 50
      Height = 20
      Cursor = crHandPoint
      Hint = 'Base hint'
      TabStop = True
      TabOrder = 0
      OnClick = ButtonClick
    end
  end
  object Edit1: TProbe
    Left = 0
    Top = 120
    Width = 50
    Height = 20
    TabOrder = 0
  end
  object Timer1: TTimer
    Interval = 250
  end
end
)";

// An inherited entry names a component the ancestor already made and lists only what changes.
// Label1 is new, and its cursor is a plain number instead of a name.
constexpr const char *kDerived = R"(inherited frmDerived: TfrmDerived
  Caption = 'Derived'
  inherited Panel1: TProbe
    inherited Button1: TProbe
      Hint = 'Derived hint'
    end
  end
  object Label1: TProbe
    Left = 100
    Top = 150
    Width = 30
    Height = 10
    Cursor = 3
    TabOrder = 2
  end
end
)";

class FormStreamTest : public FormsTest {
protected:
  FormStreamTest() {
    // The stream names its controls by class, so TProbe must be registered before a form is read.
    RegisterClass(TProbe::StaticClassInfo());
    app.OnException = TExceptionEvent::FromFunction(
        [this](TObject *, const std::exception &e) { errors.push_back(e.what()); });
  }
  std::vector<std::string> errors;
};

TEST_F(FormStreamTest, AFormIsBuiltFromItsStreamWithHandlersBoundByName) {
  ASSERT_TRUE(RegisterFormResource(TfrmBase::StaticClassInfo(), kBase));
  TfrmBase *form = CreateForm<TfrmBase>(&app);
  EXPECT_TRUE(form->created); // OnCreate after the stream
  EXPECT_EQ(form->Caption(), u"Base");
  EXPECT_EQ(form->BoundsRect(), Bounds(10, 20, 300, 200));
  EXPECT_TRUE(form->KeyPreview());
  // The form owns Button1 and so finds it by name, although its parent on the screen is Panel1.
  auto *button = dynamic_cast<TProbe *>(form->FindComponent("Button1"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Parent(), form->FindComponent("Panel1"));
  EXPECT_EQ(button->Owner(), form);
  EXPECT_EQ(button->Cursor(), crHandPoint);
  auto *timer = dynamic_cast<TTimer *>(form->FindComponent("Timer1"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval(), 250u);
  button->Click();
  EXPECT_EQ(form->clicked, (std::vector<std::string>{"Button1"}));
  // Controls keep the order of the stream, whatever their TabOrder says.
  EXPECT_EQ(form->Controls(0)->Name(), "Panel1");
  EXPECT_EQ(form->Controls(1)->Name(), "Edit1");
  EXPECT_EQ(static_cast<TWinControl *>(form->FindComponent("Edit1"))->TabOrder(), 0);
  EXPECT_TRUE(errors.empty());
  // Written back: cursors by name, handlers by name, the children in their records.
  const std::string text = forms_testing::WriteText(form);
  EXPECT_NE(text.find("Cursor = crHandPoint"), std::string::npos) << text;
  EXPECT_NE(text.find("OnClick = ButtonClick"), std::string::npos) << text;
  // The four spaces show the nesting: Button1 is written two levels deep, inside Panel1's record.
  EXPECT_NE(text.find("    object Button1: TProbe"), std::string::npos) << text;
}

TEST_F(FormStreamTest, ADerivedFormChangesANestedAncestorComponentInPlace) {
  ASSERT_TRUE(RegisterFormResource(TfrmBase::StaticClassInfo(), kBase));
  ASSERT_TRUE(RegisterFormResource(TfrmDerived::StaticClassInfo(), kDerived));
  TfrmDerived *form = CreateForm<TfrmDerived>(&app);
  EXPECT_EQ(form->Caption(), u"Derived");
  EXPECT_TRUE(form->KeyPreview()); // from the ancestor
  // The five are Panel1, Button1, Edit1 and Timer1 from the ancestor and Label1 from the derived
  // resource. A second Button1 would make six.
  EXPECT_EQ(form->ComponentCount(), 5);
  auto *button = dynamic_cast<TProbe *>(form->FindComponent("Button1"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Hint(), u"Derived hint");
  EXPECT_EQ(button->BoundsRect(), Bounds(5, 6, 50, 20)); // the rest as the ancestor had it
  button->Click();
  EXPECT_EQ(form->clicked, (std::vector<std::string>{"Button1"}));
  auto *label = dynamic_cast<TProbe *>(form->FindComponent("Label1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Cursor(), 3);
  std::vector<TWinControl *> tabs;
  form->GetTabOrderList(tabs);
  // The timer is no control, so four remain. Panel1 is listed without being a tab stop, and its
  // child Button1 comes right after it, which puts Label1 last.
  ASSERT_EQ(tabs.size(), 4u);
  EXPECT_EQ(tabs[0]->Name(), "Edit1");
  EXPECT_EQ(tabs[1]->Name(), "Panel1");
  EXPECT_EQ(tabs[3]->Name(), "Label1");
  EXPECT_TRUE(errors.empty());
}

TEST_F(FormStreamTest, UnknownClassesAndMissingAncestorsFailCleanly) {
  ASSERT_TRUE(RegisterFormResource(TfrmBase::StaticClassInfo(), kBase));
  ASSERT_TRUE(
      RegisterFormResource(TfrmDerived::StaticClassInfo(), R"(inherited frmDerived: TfrmDerived
  Caption = 'after'
  object Strange1: TNoSuchControl
    object Inner: TProbe
    end
  end
  inherited Gone1: TProbe
    Hint = 'x'
  end
end
)"));
  TfrmDerived *form = CreateForm<TfrmDerived>(&app);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), u"after");
  EXPECT_NE(form->FindComponent("Button1"), nullptr); // the rest is read
  // TProbe is a known class, but Inner sits inside the object that could not be created and is
  // skipped with it.
  EXPECT_EQ(form->FindComponent("Inner"), nullptr);
  // The second message shows that reading went on after the first failure.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Error reading TfrmDerived: Class TNoSuchControl not found",
                        "Error reading TfrmDerived: Ancestor for 'Gone1' not found"}));
  // The text lacks its closing end, so it is refused at registration and not when a form is
  // created.
  EXPECT_FALSE(RegisterFormResource(TfrmBase::StaticClassInfo(), "object frmBase: TfrmBase\n"));
}

TEST_F(FormStreamTest, ATruncatedBinaryResourceStopsItsReadAndKeepsTheForm) {
  TBytes binary;
  ASSERT_TRUE(ObjectTextToBinary(kBase, binary));
  // The cuts leave only the first bytes, half of the data, and all but the last byte. Even the
  // last case must be reported.
  for (size_t cut : {size_t{4}, binary.size() / 2, binary.size() - 1}) {
    ASSERT_TRUE(
        RegisterFormResource(TfrmBase::StaticClassInfo(),
                             std::string_view(reinterpret_cast<const char *>(binary.data()), cut)));
    errors.clear();
    TfrmBase *form = CreateForm<TfrmBase>(&app);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(errors.empty());
    // The loading state has to end although the read broke off, or the form would go on behaving
    // as if half read.
    EXPECT_FALSE(form->HasState(csLoading));
    form->Free();
  }
}

} // namespace
