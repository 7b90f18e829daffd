// Faces and fonts: the embedded fallback face, the face a font name is drawn in, each font
// made once.
#include <QFontDatabase>
#include <QWidget>

#if ORVEX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "FallbackFont.h"
#include "QtWidgetSet.h"

namespace forms::qt {

void QtWidgetSet::AddFallbackFace() {
  // Registered, the face is among those fontconfig offers Qt for a character a font's own face
  // lacks: every font reaches it, the boxes' as well as the forms', after the system's faces
  // that have the character.
  const std::span<const unsigned char> font = FallbackFontData();
#if ORVEX_HAVE_FONTCONFIG
  // Qt keeps a face added from memory in fontconfig's set of application faces. Where that set
  // does not exist yet, Qt makes fontconfig create it by adding the file ":/non-existent", a
  // name relative to the working folder: a face planted there, in whatever folder the program
  // is started from, would be read and offered for every font. The set is created here by
  // adding /dev/null instead, a file outside any user's reach that holds no face.
  if (!FcConfigGetFonts(nullptr, FcSetApplication))
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>("/dev/null"));
#endif
  QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
      reinterpret_cast<const char*>(font.data()), static_cast<qsizetype>(font.size())));
}

void QtWidgetSet::ReleaseFonts() {
  Backend().FontCache().clear();  // fonts go before the application that resolved them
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

// The face a font name is drawn in: the named face where it is installed, else the first
// installed of the faces with metrics close to Tahoma's. A missing face is not named: Qt would
// come to the same stand-in, but only after searching fontconfig's substitutes for it, which
// costs more than the rest of the window's fonts together. One face, not a list: given more,
// Qt asks fontconfig for every fallback of the first as soon as it loads the font, where with
// one it asks only once a character is missing.
QString FaceFor(const QString& name) {
  if (FamilyInstalled(name)) return name;
  for (const char* standIn : {"DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans"})
    if (FamilyInstalled(QString::fromLatin1(standIn))) return QString::fromLatin1(standIn);
  return name;  // fontconfig finds the nearest face by the style hint
}

}  // namespace

namespace {

class QtFonts final : public ws::Fonts {
public:
  void SetFont(Handle handle, const FontSpec& spec) override {
    // Every window asks for the same few fonts: each is made once (finding its face costs more
    // than the font itself).
    const QString name = ToQString(spec.Name);
    auto it = Backend().FontCache().find({name, spec.PixelHeight});
    if (it == Backend().FontCache().end()) {
      QFont font;
      font.setFamily(FaceFor(name));
      font.setStyleHint(QFont::SansSerif);
      font.setPixelSize(spec.PixelHeight);
      it = Backend().FontCache().insert({name, spec.PixelHeight}, font);
    }
    // A control takes its window's font as it is made; setting the same font on it once more
    // would only make Qt resolve and lay out its text again.
    QWidget* widget = WidgetOf(handle);
    if (widget->isWindow() || widget->font() != it.value()) widget->setFont(it.value());
  }
};

}  // namespace

ws::Fonts& FontsPart() {
  static QtFonts part;
  return part;
}

}  // namespace forms::qt
