// The report texts "真" and "假" drawn with real glyphs wherever they appear: in the memo, in
// Button4's box and in the error box. Each is laid out in the font of the widget that shows it
// and every glyph is checked to come from a face that has the character and to leave ink.
// The WithoutSystemCjk cases run where fontconfig shows no face with Chinese characters (see
// CMakeLists.txt): there the program's embedded face is the only one that can draw them, and
// must be the one that did. The SystemFaces cases take the system's faces as they are.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>

#include "Dispatch.h"
#include "FallbackFont.h"
#include "Forms.h"
#include "ProgramStart.h"
#include "QtWidgetSet.h"
#include "SysUtils.h"
#include "Unit1.h"

using forms::qt::WidgetOf;

namespace {

constexpr int kDeadlineMs = 30000;
const QString kEmbeddedFamily = QString::fromUtf16(forms::kFallbackFontFamily);
const char32_t kTexts[] = {U'真', U'假'};

std::string Utf8(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }

// How one character comes out in a font.
struct Drawn {
  QStringList Families;  // the face of each glyph run
  std::string Faults;    // empty when every glyph is real and leaves ink
};

Drawn Draw(char32_t c, const QFont& font) {
  Drawn drawn;
  QTextLayout layout(QString::fromUcs4(&c, 1), font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.isEmpty()) drawn.Faults += " no glyph runs;";
  for (const QGlyphRun& run : runs) {
    const QRawFont raw = run.rawFont();
    drawn.Families << raw.familyName();
    if (run.glyphIndexes().isEmpty()) drawn.Faults += " an empty glyph run;";
    for (const quint32 glyph : run.glyphIndexes())
      if (glyph == 0)
        drawn.Faults += " the missing glyph (0) from " + raw.familyName().toStdString() + ";";
    if (!raw.supportsCharacter(static_cast<uint>(c)))
      drawn.Faults += " " + raw.familyName().toStdString() + " has no such character;";
  }
  // What a blank glyph would hide: the character must put some ink on the page.
  const QRectF bounds = layout.boundingRect();
  QImage page(qMax(1, qCeil(bounds.width())) + 8, qMax(1, qCeil(bounds.height())) + 8,
              QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::transparent);
  {
    QPainter painter(&page);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(4, 4));
  }
  bool ink = false;
  for (int y = 0; y < page.height() && !ink; ++y)
    for (int x = 0; x < page.width() && !ink; ++x) ink = qAlpha(page.pixel(x, y)) != 0;
  if (!ink) drawn.Faults += " no ink;";
  return drawn;
}

// Runs the action, which is expected to open a modal message box, and returns the font of the
// box's text while the box is open. The box is then dismissed.
std::optional<QFont> BoxTextFont(const std::function<void()>& action, std::string& seen) {
  std::optional<QFont> font;
  QElapsedTimer waited;
  waited.start();
  QObject polling;  // its timers end with it
  // Polls from inside the box's own nested loop until the box is up.
  std::function<void()> poll = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      if (waited.elapsed() < kDeadlineMs) {
        QTimer::singleShot(10, &polling, poll);
      } else if (QWidget* other = QApplication::activeModalWidget()) {
        seen = "a modal window that is no message box";
        other->close();  // lets the action return
      }
      return;
    }
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      font = label->font();
      seen = "a box saying \"" + label->text().toStdString() + "\"";
    } else {
      seen = "a box without its text label";
    }
    if (box->buttons().isEmpty()) {
      box->close();
    } else {
      box->buttons().front()->click();
    }
  };
  QTimer::singleShot(0, &polling, poll);
  action();
  return font;
}

// Whether the system's faces with Chinese characters are hidden, and where the texts appear.
using Case = std::tuple<bool, std::string>;

class FontTest : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    testing_support::StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form1->Handle()), kDeadlineMs))
        << "awaited Form1's window exposed for " << kDeadlineMs / 1000 << " s";
  }

  void TearDown() override {
    Application->DestroyComponents();
    Application->ProcessMessages();
  }

  static void Click(TButton* button) {
    QTest::mouseClick(WidgetOf(button->Handle()), Qt::LeftButton);
    Application->ProcessMessages();
  }

  // The font the place shows the texts in.
  std::optional<QFont> FontOf(const std::string& place) {
    if (place == "Memo") {
      // Button2 lists one line per window Button1 opened.
      Click(Form1->Button1);
      Click(Form1->Button2);
      EXPECT_NE(Form1->Memo1->Lines->Text().find(u"真"), String::npos)
          << "awaited the line 真 in the memo after Button1 and Button2";
      auto* memo = qobject_cast<QPlainTextEdit*>(WidgetOf(Form1->Memo1->Handle()));
      if (!memo) {
        ADD_FAILURE() << "Memo1's widget is no QPlainTextEdit";
        return std::nullopt;
      }
      return memo->document()->defaultFont();
    }
    std::string seen = "no box";
    std::optional<QFont> font;
    if (place == "Button4Box") {
      font = BoxTextFont([] { Click(Form1->Button4); }, seen);
    } else if (place == "ErrorBox") {
      // A handler that fails with the texts in its message, on the path every event takes.
      font = BoxTextFont([] { forms::Dispatch([] { throw Exception(u"真 假"); }); }, seen);
    }
    if (!font)
      ADD_FAILURE() << "awaited a message box with a text label for " << place << "; saw " << seen;
    return font;
  }
};

TEST_P(FontTest, DrawsTheTextsWithRealGlyphs) {
  const auto& [systemCjkHidden, place] = GetParam();
  if (systemCjkHidden) {
    // Otherwise the test would not show what the embedded face does.
    for (const QString& family : QFontDatabase::families()) {
      if (family == kEmbeddedFamily) continue;
      QFont font(family);
      font.setStyleStrategy(QFont::NoFontMerging);
      for (const char32_t c : kTexts)
        ASSERT_FALSE(QRawFont::fromFont(font).supportsCharacter(static_cast<uint>(c)))
            << "the system face " << family.toStdString() << " has " << Utf8(c)
            << ": faces with Chinese characters are not hidden";
    }
  }
  const std::optional<QFont> font = FontOf(place);
  ASSERT_TRUE(font.has_value());
  for (const char32_t c : kTexts) {
    const Drawn drawn = Draw(c, *font);
    const std::string families = drawn.Families.join(QStringLiteral(", ")).toStdString();
    std::cout << Utf8(c) << " in " << place << " (" << font->families().join(", ").toStdString()
              << "): drawn by " << families << '\n';
    EXPECT_EQ(drawn.Faults, "") << Utf8(c) << " in " << place << ", drawn by " << families;
    if (systemCjkHidden) {
      EXPECT_EQ(families, kEmbeddedFamily.toStdString()) << Utf8(c) << " in " << place;
    }
  }
}

// The boxes speak in the system's font, the forms in their own: neither takes the other's,
// however the program made its windows.
using FontOfPlaceTest = FontTest;
TEST_P(FontOfPlaceTest, BoxesShowTheSystemsFontAndTheMemoItsForms) {
  const std::string& place = std::get<1>(GetParam());
  const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const QFont form = WidgetOf(Form1->Handle())->font();
  ASSERT_NE(form.family(), system.family())
      << "the forms' font and the system's are alike here: the test would show nothing";
  const std::optional<QFont> font = FontOf(place);
  ASSERT_TRUE(font.has_value());
  const QFont& expected = place == "Memo" ? form : system;
  EXPECT_EQ(font->family().toStdString(), expected.family().toStdString()) << place;
  EXPECT_EQ(QFontInfo(*font).pixelSize(), QFontInfo(expected).pixelSize()) << place;
}

// Started from a folder that holds a face at ":/non-existent", a name relative to the working
// folder, the program reads no face from it: fontconfig's application faces are the embedded
// one alone, and the texts are still drawn by it (the WithoutSystemCjk cases run in the same
// folder; see CMakeLists.txt).
using PlantedFaceTest = FontTest;
TEST_P(PlantedFaceTest, NoFaceIsTakenFromTheWorkingFolder) {
  ASSERT_TRUE(std::filesystem::is_regular_file("./:/non-existent"))
      << "no face planted in the working folder " << std::filesystem::current_path()
      << ": the test would show nothing";
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  ASSERT_NE(set, nullptr) << "fontconfig has no application faces: the embedded one is missing";
  bool embedded = false;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family);
    FcPatternGetString(set->fonts[i], FC_FILE, 0, &file);
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
    embedded = embedded || name == kEmbeddedFamily;
    EXPECT_EQ(name.toStdString(), kEmbeddedFamily.toStdString())
        << "an application face not the program's: " << name.toStdString() << " from "
        << (file ? reinterpret_cast<const char*>(file) : "(no file)");
  }
  EXPECT_TRUE(embedded) << "the embedded face is not among fontconfig's application faces";
}
const std::string kPlaces[] = {"Memo", "Button4Box", "ErrorBox"};
std::string PlaceName(const ::testing::TestParamInfo<Case>& info) {
  return std::get<1>(info.param);
}
INSTANTIATE_TEST_SUITE_P(WithoutSystemCjk, FontTest,
                         ::testing::Combine(::testing::Values(true), ::testing::ValuesIn(kPlaces)),
                         PlaceName);
INSTANTIATE_TEST_SUITE_P(SystemFaces, FontTest,
                         ::testing::Combine(::testing::Values(false), ::testing::ValuesIn(kPlaces)),
                         PlaceName);
INSTANTIATE_TEST_SUITE_P(WithoutSystemCjk, PlantedFaceTest,
                         ::testing::Values(Case{true, "WorkingFolder"}), PlaceName);
INSTANTIATE_TEST_SUITE_P(SystemFaces, FontOfPlaceTest,
                         ::testing::Combine(::testing::Values(false), ::testing::ValuesIn(kPlaces)),
                         PlaceName);

}  // namespace
