#pragma once
// gzip-compressed copies of test data.

#include <QByteArray>

// One gzip member holding `bytes`.
QByteArray gzipBytes(const QByteArray& bytes);
