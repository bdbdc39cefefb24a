/*
 * Accepts a text as a web address by narrowing it step by step: trimmed, free of inner white space
 * and control characters, strictly parsed, then checked for host and scheme.
 */
#include "WebLink.h"

#include <algorithm>

namespace quillon::app {

std::optional<QUrl> WebLink(const QString& text) {
  const QString trimmed = text.trimmed();
  const bool plain = std::none_of(trimmed.begin(), trimmed.end(),
                                  [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
  if (trimmed.isEmpty() || !plain) return std::nullopt;
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  return url;
}

}  // namespace quillon::app
