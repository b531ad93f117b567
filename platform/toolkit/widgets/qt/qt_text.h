// Toolkit strings are single-byte strings in the system's encoding; Qt speaks QString.
#pragma once

#include <QString>

#include <string>

inline QString ToQString(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString& text) {
    return text.toLocal8Bit().toStdString();
}
