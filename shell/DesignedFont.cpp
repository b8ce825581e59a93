#include "DesignedFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRect>
#include <QStringList>

namespace {

constexpr int kNarrowestStretch = 75;  // in percent; past that a text reads badly

// The caption's width as a label sized to it measures it, in whole pixels rounded up.
int CaptionWidth(const QFont& font) {
  return QFontMetrics(font)
      .boundingRect(QRect(), Qt::TextSingleLine, QString::fromLatin1(kDesignedCaption))
      .width();
}

}  // namespace

QFont DesignedFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Arial")});
  font.setPixelSize(11);
  if (QFontInfo(font).family() == QStringLiteral("MS Sans Serif")) return font;
  const int width = CaptionWidth(font);
  if (width <= kDesignedCaptionWidth) return font;
  // From the proportion, narrower until the caption fits (the glyphs' widths round).
  for (int stretch = (100 * kDesignedCaptionWidth + width - 1) / width;
       stretch >= kNarrowestStretch; --stretch) {
    font.setStretch(stretch);
    if (CaptionWidth(font) <= kDesignedCaptionWidth) break;
  }
  return font;
}
