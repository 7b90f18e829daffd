// Faces and fonts: the embedded fallback face, the faces tried for a font name, each font
// made once.
#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#if ORVEX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "FallbackFont.h"
#include "QtWidgetSet.h"

namespace forms::qt {

void QtWidgetSet::AddFallbackFace() {
  const std::span<const unsigned char> font = FallbackFontData();
  QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
      reinterpret_cast<const char*>(font.data()), static_cast<qsizetype>(font.size())));
  // Boxes and anything else without a font of its own fall back to the embedded face too,
  // after the system's own face (often a fontconfig alias such as "Sans Serif") and the
  // faces fontconfig puts in for it. The stand-ins for the forms' face have no place here.
  QFont base = QApplication::font();
  base.setFamilies({base.family(), QString::fromUtf16(kFallbackFontFamily)});
  QApplication::setFont(base);
}

void QtWidgetSet::ReleaseFonts() {
  FFonts.clear();  // fonts go before the application that resolved them
}

namespace {

// Whether a face of this family is installed under that name. Linux builds ask fontconfig's
// own list, which is cheap; Qt's font database, asked where the build has no fontconfig of
// its own, reads every face to answer.
bool FamilyInstalled(const QString& family) {
  static QHash<QString, bool> known;
  auto it = known.constFind(family);
  if (it != known.cend()) return it.value();
#if ORVEX_HAVE_FONTCONFIG
  const QByteArray name = family.toUtf8();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool installed = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
#else
  const bool installed = QFontDatabase::hasFamily(family);
#endif
  known.insert(family, installed);
  return installed;
}

// The faces tried in turn for a font name, ending with the embedded fallback; the named face
// itself is left out where it is not installed.
QStringList FontFamilies(const QString& name) {
  // Faces with metrics close to Tahoma's stand in where it is missing; the embedded face
  // comes last and supplies the report texts when nothing before it has them. A missing
  // first face is left out: Qt would come to the same stand-in, but only after searching
  // fontconfig's substitutes for the missing face, which costs more than the rest of the
  // window's fonts together.
  QStringList families{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                       QStringLiteral("Liberation Sans"), QString::fromUtf16(kFallbackFontFamily)};
  if (FamilyInstalled(name)) families.prepend(name);
  return families;
}

}  // namespace

void QtWidgetSet::SetFont(Handle handle, const FontSpec& spec) {
  // Every window asks for the same few fonts: each is made once (its list of stand-in faces
  // costs more than the font itself).
  const QString name = ToQString(spec.Name);
  auto it = FFonts.find({name, spec.PixelHeight});
  if (it == FFonts.end()) {
    QFont font;
    font.setFamilies(FontFamilies(name));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(spec.PixelHeight);
    it = FFonts.insert({name, spec.PixelHeight}, font);
  }
  // A control takes its window's font as it is made; setting the same font on it once more
  // would only make Qt resolve and lay out its text again.
  QWidget* widget = WidgetOf(handle);
  if (widget->isWindow() || widget->font() != it.value()) widget->setFont(it.value());
}

}  // namespace forms::qt
