#pragma once
// Layout state of one model's unified form and the document file it reads:
// rows used on the page, the row limit of the block being printed, how far the
// sections have moved down the page and the page shift of pages opened after
// the model's first one. Every y a section draws is its base value converted
// with at(): base - downOffset + pageShift.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Areas.h"
#include "engine/runtime/LineSequentialFile.h"
#include "engine/core/records/Record.h"
#include "engine/unified_form/FormDrawing.h"

namespace engine::uf {

inline constexpr std::size_t kRecordLength = records::kLength;

// The document data file as the form reads it: one current record (the 350
// bytes and six blanks), kept when a read does not succeed.
class DocumentFile {
 public:
  explicit DocumentFile(std::filesystem::path path) : file_(std::move(path), kRecordLength) {}

  rt::FileStatus open() {
    position_ = 0;
    return status_ = file_.open(rt::OpenMode::Input);
  }
  rt::FileStatus close() { return status_ = file_.close(); }
  rt::FileStatus readNext();
  bool isOpen() const { return file_.isOpen(); }
  // Records read since the file was opened.
  std::size_t position() const { return position_; }
  // Opens the file again and reads on to the record at `position`: a search
  // from the start of the file goes back to where it stood, never to another
  // record that shares the key ("00"; "10" when the file has become shorter).
  rt::FileStatus reopenAt(std::size_t position);

  rt::FileStatus status() const { return status_; }
  bool ok() const { return status_ == rt::status::Ok; }
  bool atEnd() const { return status_ == rt::status::AtEnd; }
  const std::string& record() const { return record_; }
  char type() const { return record_[records::frame::Type.offset]; }
  std::string_view key() const {
    return std::string_view(record_).substr(records::frame::Key.offset, records::frame::Key.width);
  }

 private:
  rt::LineSequentialFile file_;
  std::string record_ = std::string(kRecordLength + 6, ' ');
  rt::FileStatus status_;
  std::size_t position_ = 0;
};

class FormPage : public FormDrawing {
 public:
  FormPage(PrintJobArea& job, PageHeading& heading, char titleFlag, DocumentFile& file)
      : FormDrawing(job), job(job), heading(heading), titleFlag(titleFlag), file(file) {}

  int at(int base) const { return base - downOffset + pageShift; }
  void openModelPage();
  // Sets the row limit and opens a new page when the rows used reach it.
  void checkPageBreak(int limit);
  // checkPageBreak for a block that prints no continuation note: the break is
  // taken at once. True when a new page was opened.
  bool takePageBreak(int limit);
  // Reads the next record; a read that fails (neither a record nor the end of
  // the file) ends the form.
  void readNext();
  // The unit heading frame's upper and lower y before conversion.
  int unitsFrameTop() const { return framesMoved_ ? 2200 : 2150; }
  int unitsFrameBottom() const { return framesMoved_ ? 2100 : 2050; }

  PrintJobArea& job;
  PageHeading& heading;
  char titleFlag;
  DocumentFile& file;

  int rowsUsed = 0;
  int rowLimit = 0;
  int downOffset = 0;
  int pageShift = 0;
  bool pageBroken = false;
  bool holdersStripShown = false;
  bool unitsHeaderShown = false;

 private:
  bool framesMoved_ = false;
};

}  // namespace engine::uf
