/*
 * Checks that ResponseXmlWriter::xmlSafe drops characters XML forbids and keeps allowed ones, and
 * that the writer reports a device that stops accepting bytes.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QIODevice>

#include "desk/core/transmissions/ResponseXmlWriter.h"

using pelorin::ResponseDocument;
using pelorin::ResponseXmlWriter;

namespace {

// A device that accepts `room` bytes, then fails like a full disk.
class FailingDevice : public QIODevice {
 public:
  // It opens itself write-only so writes reach writeData; room_ counts the bytes still accepted.
  explicit FailingDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // A write bigger than what is left fails whole: with room 10, a 6-byte write leaves 4 and a
  // following 5-byte write returns -1.
  qint64 writeData(const char*, qint64 len) override {
    if (len > room_) return -1;
    room_ -= len;
    return len;
  }

 private:
  qint64 room_;
};

TEST(ResponseXmlWriter, DropsWhatXmlForbids) {
  // A full surrogate pair is kept, while lone halves (the fifth case) are dropped.
  const QChar pair[] = {QChar(0xD83D), QChar(0xDE00)};
  const std::pair<QString, QString> cases[] = {
      {QString::fromLatin1("a\x01"
                           "b\x1F"
                           "c\x0B"),
       "abc"},
      {QString::fromLatin1("t\tn\nr\r"), QString::fromLatin1("t\tn\nr\r")},
      {QString(QChar(0xFFFE)) + "x" + QChar(0xFFFF), "x"},
      {QString(pair, 2), QString(pair, 2)},
      {QString(QChar(0xD83D)) + "y" + QChar(0xDE00), "y"},
      {QString::fromUtf8("à&<>"), QString::fromUtf8("à&<>")},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ResponseXmlWriter::xmlSafe(in), out) << in.toStdString();

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ResponseXmlWriter w(&buffer);
  // The 0x02 inside the code is dropped, so the element holds H501 followed by a CRLF line end.
  w.begin(
      QString::fromLatin1("H5\x02"
                          "01"));
  w.end(0);
  EXPECT_FALSE(w.hasError());
  EXPECT_TRUE(bytes.contains("<Comune>H501</Comune>\r\n"));
}

TEST(ResponseXmlWriter, FullDeviceIsAnError) {
  // Three sizes make the refusal land at different points of the output.
  for (qint64 room : {0, 10, 100}) {
    FailingDevice device(room);
    ResponseXmlWriter w(&device);
    w.begin("H501");
    ResponseDocument doc;
    doc.protocollo = "000000001";
    doc.esitoControllo = "AI";
    w.writeDocument(doc);
    w.end(0);
    EXPECT_TRUE(w.hasError()) << room;
  }
}

}  // namespace
