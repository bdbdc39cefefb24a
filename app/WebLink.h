#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace quillon::app {

// The web address a decoded text is, or nothing: only an absolute http or https URL with a
// host, nothing but surrounding white space around it, may be opened. Every other scheme
// (file:, javascript:, data:, an application's own) is refused, as is a text that only holds
// an address among other words.
std::optional<QUrl> WebLink(const QString& text);

}  // namespace quillon::app
