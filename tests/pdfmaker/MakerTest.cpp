// OrvelPDF run as a program in a program folder laid out by the test, with a stand-in
// engine copied in as Qlprtx.so.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pdfmaker/Maker.h"

namespace fs = std::filesystem;

namespace {

// Every run that fails ends its standard error with this text after its own message, so each
// expected error below is built as message plus kReport and compared as a whole.
const std::string kReport = "{1}\n\nLavoro interrotto a causa di errori.\n";

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so
// engineCalls() on a run that never reached the engine returns no calls.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A final newline adds no empty element, so a log of three terminated lines gives three entries.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Keeps empty fields and always returns at least one element: "a||b" gives {"a", "", "b"} and ""
// gives {""}. An engine log line of 14 parameters plus 4 trailing fields splits into 18.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
    out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

// A document data file: a 350-byte header record and one more record.
void writeDocument(const fs::path& path, const std::string& code, const std::string& type,
                   const std::string& suppressed) {
  // The header is 350 blanks with fields set by offset: byte 0 is '0', bytes 1-3 the code, bytes
  // 4-15 fixed digits, byte 16 'A', bytes 25-27 the type and bytes 85-87 the third argument. For
  // code "123" the file starts "0123", which later checks read back.
  std::string header(350, ' ');
  header.replace(0, 1, "0");
  header.replace(1, 3, code);
  header.replace(4, 12,
                 "001A0010"
                 "0000");
  header.replace(16, 1, "A");
  // The type picks the letter in the engine call and in the output: "NC " gives 'A' (work file
  // NCA123.DAT, PDF "% A123") and "AFF" gives 'V'.
  header.replace(25, 3, type);
  header.replace(85, 3, suppressed);
  // Both records end in CRLF. The second is 350 '2' bytes, so its byte 16 is '2', unlike the
  // header's 'A'.
  std::ofstream(path, std::ios::binary) << header << "\r\n" << std::string(350, '2') << "\r\n";
}

// exitCode stays -1 when the pipe cannot be made or the child did not exit normally.
struct Outcome {
  int exitCode = -1;
  std::string err;
};

class MakerTest : public ::testing::Test {
 public:
  // The folder name holds the process id and the test name, so concurrent test processes and
  // different tests never share a root. remove_all first clears what a crashed earlier run left.
  void SetUp() override {
    root = fs::temp_directory_path() / ("orvelpdf_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "docs");
    layOut(root / "prog");
  }
  void TearDown() override { fs::remove_all(root); }

  // The maker's folder: the program, the engine as Qlprtx.so and an empty OUT/.
  void layOut(const fs::path& folder, const char* engine = STANDIN_ENGINE) {
    prog = folder;
    fs::create_directories(prog / "OUT");
    fs::copy_file(ORVELPDF_PROGRAM, prog / "OrvelPDF", fs::copy_options::overwrite_existing);
    if (engine) fs::copy_file(engine, prog / "Qlprtx.so", fs::copy_options::overwrite_existing);
  }

  // Forks and runs the program with its standard error in a pipe, started from root, so relative
  // arguments such as "docs/d.dat" resolve under root. Exit codes 97, 98 and 99 mark failures of
  // the child's own setup, apart from the maker's 0 and 1.
  Outcome runMaker(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      // Only standard error is captured; standard output stays the test's own.
      dup2(pipeFd[1], 2);
      close(pipeFd[0]);
      close(pipeFd[1]);
      if (chdir(root.c_str()) != 0) _exit(99);
      // Entering cwdGone and then removing it leaves the maker with a current folder that no
      // longer exists.
      if (!cwdGone.empty() && (chdir(cwdGone.c_str()) != 0 || rmdir(cwdGone.c_str()) != 0)) _exit(97);
      // Set before the caller's variables, so an entry in env can override the log path.
      setenv("STANDIN_ENGINE_LOG", (root / "engine.log").c_str(), 1);
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      const std::string program = (prog / "OrvelPDF").string();
      // argv[0] is the absolute path of the copied program.
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached only when execv fails.
      _exit(98);
    }
    // The parent must close its write end, or read below never sees end of file while a writer
    // stays open.
    close(pipeFd[1]);
    Outcome o;
    char buf[4096];
    // All output is drained before waitpid, so a child writing more than the pipe holds cannot
    // block while the parent waits for it.
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) o.err.append(buf, static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports -1, which never equals an expected 0 or 1.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
  }

  // One line per engine call, its fields split.
  std::vector<std::vector<std::string>> engineCalls() {
    std::vector<std::vector<std::string>> calls;
    for (const auto& l : lines(readFile(root / "engine.log"))) calls.push_back(split(l, '|'));
    return calls;
  }

  fs::path root, prog;
  fs::path cwdGone;  // when set, the maker starts in this folder, removed before the start
};

// The maker writes this before each document, with the path as given in file mode and the
// canonical folder plus name in folder mode.
std::string processLine(const std::string& path) { return "\n********* processo " + path + "******\n"; }

// The maker appends this to a failure message when the named folder, which ends in "/", has no
// room.
std::string diskFull(const std::string& folder) {
  return "\nErrore: disco pieno (cartella " + folder + "). Liberare spazio sul disco e riprovare.";
}

}  // namespace

// A name is a file when it ends in "dat" in any case, with or without a dot. A trailing "/" makes
// it a folder, as do "x.da" and "dat.txt".
TEST(MakerRulesTest, ArgumentEndingInDatIsAFile) {
  for (const char* file : {"x.dat", "X.Dat", "x.DAT", "reportdat", "/a/b.dAt"})
    EXPECT_TRUE(orvelpdf::isFileArgument(file)) << file;
  for (const char* folder : {"docs", "docs/", "x.dat/", "x.da", "dat.txt"})
    EXPECT_FALSE(orvelpdf::isFileArgument(folder)) << folder;
}

TEST_F(MakerTest, FileModeRendersBesideTheDocumentInUpperCase) {
  writeDocument(root / "docs" / "doc1.Dat", "123", "NC ", "005");
  // Lower-case spelling of the name the engine writes (Orvel.PDF); it must be gone before the
  // engine is called.
  std::ofstream(prog / "OUT" / "orvel.pdf") << "stale";        // left by an earlier job
  // A work file with the same name as the one this document needs, but another code (999); the
  // final field of the call proves it was overwritten.
  std::ofstream(prog / "OUT" / "NCA123.DAT") << "0999 stale";  // left by a killed run
  std::ofstream(root / "docs" / "Doc1.pdf") << "old";          // an earlier PDF of the document
  const Outcome o = runMaker({"docs/doc1.Dat"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.err, processLine("docs/doc1.Dat"));
  // The output takes the document's stem in upper case plus ".PDF": doc1.Dat gives DOC1.PDF. Its
  // text carries the letter A from type "NC " and code 123.
  EXPECT_EQ(readFile(root / "docs" / "DOC1.PDF"), "%PDF-1.4\n% A123\n");
  // Doc1.pdf differs from DOC1.PDF only in case, so it counts as an earlier PDF of the same
  // document.
  EXPECT_FALSE(fs::exists(root / "docs" / "Doc1.pdf")) << "replaced, not left beside the new one";
  EXPECT_TRUE(fs::is_empty(prog / "OUT")) << "work files deleted";

  const auto calls = engineCalls();
  ASSERT_EQ(calls.size(), 1u);
  // The folder parameter is the canonical program folder with a closing "/", padded with blanks to
  // 256 bytes.
  const std::string folder = fs::canonical(prog).string() + "/";
  // The 17th field shows that the engine runs with the program folder as its current folder.
  const std::vector<std::string> expected{"SP0",
                                          folder + std::string(256 - folder.size(), ' '),
                                          "   ",
                                          "A",
                                          "123",
                                          " ",
                                          std::string(170, ' '),
                                          "0000",
                                          "0000",
                                          "00",
                                          "00",
                                          "00",
                                          "00",
                                          "00",
                                          "NCA123.DAT",  // the stale PDF is gone before the call
                                          "locked",
                                          fs::canonical(prog).string(),
                                          "123"};  // the document's own header, not the stale one's
  EXPECT_EQ(calls[0], expected);
  // The work file is a copy, so the document keeps its own header.
  EXPECT_EQ(readFile(root / "docs" / "doc1.Dat").substr(0, 4), "0123") << "the document itself is untouched";

  // A name ending in "dat" without a dot is a file too.
  writeDocument(root / "docs" / "plaindat", "9Z9", "AFF", "001");
  // An absolute path works as well as a relative one.
  const Outcome plain = runMaker({(root / "docs" / "plaindat").string()});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(readFile(root / "docs" / "PLAINDAT.PDF"), "%PDF-1.4\n% V9Z9\n");
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A new folder on another file system than `near`; none when the machine has none to use.
std::optional<fs::path> folderOnAnotherFileSystem(const fs::path& near) {
  struct stat here {};
  if (stat(near.c_str(), &here) != 0) return std::nullopt;
  for (const char* base : {"/dev/shm", "/run/shm", "/var/tmp"}) {
    struct stat there {};
    // A different st_dev means another file system, so moving a file from there into docs cannot
    // be a rename.
    if (stat(base, &there) != 0 || there.st_dev == here.st_dev || access(base, W_OK) != 0) continue;
    const fs::path folder = fs::path(base) / near.filename();
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (fs::create_directory(folder, ec)) return folder;
  }
  return std::nullopt;
}

TEST_F(MakerTest, FinalCopyOnAFullDiskLeavesNeitherTheTargetNorATemporaryFile) {
  // With OUT/ on another file system the engine's PDF is copied beside the document.
  // It is 16 bytes; after it the disk takes 8 more, so the copy breaks in the middle.
  const auto elsewhere = folderOnAnotherFileSystem(root);
  if (!elsewhere) GTEST_SKIP() << "no second file system for OUT/";
  // Removes the other folder when the test ends, even after a failed assertion, since TearDown
  // removes only root, which holds just the link.
  struct Remove {
    fs::path folder;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } removeLater{*elsewhere};
  // OUT is empty here, so a plain remove deletes it before the link takes its name.
  fs::remove(prog / "OUT");
  fs::create_directory_symlink(*elsewhere, prog / "OUT");
  writeDocument(root / "docs" / "d.dat", "123", "NC ", "000");
  const std::string docs = fs::canonical(root / "docs").string();
  const std::string enginePdf = fs::canonical(prog).string() + "/OUT/Orvel.PDF";
  // With a limit of 8, the engine's 16-byte PDF is written whole, then the same process may not
  // write past 8 bytes, so the maker's copy into docs stops halfway.
  const Outcome o = runMaker({"docs/d.dat"}, {{"STANDIN_ENGINE_FILE_LIMIT", "8"}});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, processLine("docs/d.dat") + "\nErrore: copia del file " + enginePdf + " in " + docs +
                       "/D.PDF non riuscita." + diskFull(docs + "/") + kReport);
  // Neither D.PDF nor any partly written file is left beside the document.
  EXPECT_EQ(namesIn(root / "docs"), std::vector<std::string>{"d.dat"});

  // With room on the disk the same document renders, and only its PDF is added.
  const Outcome again = runMaker({"docs/d.dat"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(namesIn(root / "docs"), (std::vector<std::string>{"D.PDF", "d.dat"}));
  EXPECT_EQ(readFile(root / "docs" / "D.PDF"), "%PDF-1.4\n% A123\n");
  // The work files sit on the other file system, through the link, and must be deleted there too.
  EXPECT_TRUE(fs::is_empty(*elsewhere)) << "work files deleted";
}

TEST_F(MakerTest, FolderModeRendersEveryDatFileInNameOrder) {
  writeDocument(root / "docs" / "b.DAT", "BBB", "AFF", "001");
  writeDocument(root / "docs" / "C.dat", "CCC", "NC ", "001");
  writeDocument(root / "docs" / "a.dat", "AAA", "AFF", "000");
  std::ofstream(root / "docs" / "note.txt") << "not a document";
  fs::create_directories(root / "docs" / "old.dat");
  const std::string docs = fs::canonical(root / "docs").string();
  // The same folder named relatively and canonically with a closing "/" must give the same order
  // and paths.
  for (const std::string& arg : {std::string("docs"), docs + "/"}) {
    // Cleared on each pass, so the log counts only this run's calls.
    fs::remove(root / "engine.log");
    const Outcome o = runMaker({arg});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // Upper and lower case are one order: C.dat comes after b.DAT.
    EXPECT_EQ(o.err,
              processLine(docs + "/a.dat") + processLine(docs + "/b.DAT") + processLine(docs + "/C.dat"))
        << arg;
    EXPECT_EQ(readFile(root / "docs" / "A.PDF"), "%PDF-1.4\n% AAAA\n");
    EXPECT_EQ(readFile(root / "docs" / "B.PDF"), "%PDF-1.4\n% VBBB\n");
    EXPECT_EQ(readFile(root / "docs" / "C.PDF"), "%PDF-1.4\n% ACCC\n");
    const auto calls = engineCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0][14], "NCAAAA.DAT");
    // b.DAT has type "AFF", so its work file uses the letter V: NCVBBB.DAT.
    EXPECT_EQ(calls[1][14], "NCVBBB.DAT");
    EXPECT_EQ(calls[2][14], "NCACCC.DAT");
    // OUT/ is held for the whole engine call of each document, not just the first.
    for (const auto& call : calls) EXPECT_EQ(call[15], "locked") << "every document holds OUT/";
  }
}

TEST_F(MakerTest, FolderModeReplacesEveryEarlierSpellingOfEachPdf) {
  for (const char* name : {"a.dat", "b.dat", "c.dat"})
    writeDocument(root / "docs" / name, "123", "NC ", "000");
  // Earlier PDFs of each document, one of another document, and the engine's own in
  // another spelling, all there before the run.
  for (const char* name : {"a.pdf", "B.pdf", "b.PDF", "c.Pdf", "other.pdf"})
    std::ofstream(root / "docs" / name) << "old";
  std::ofstream(prog / "OUT" / "orvel.pdf") << "stale";
  const Outcome o = runMaker({"docs"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  // B.pdf and b.PDF are both removed, while other.pdf stays because no document is named other.
  EXPECT_EQ(namesIn(root / "docs"),
            (std::vector<std::string>{"A.PDF", "B.PDF", "C.PDF", "a.dat", "b.dat", "c.dat", "other.pdf"}));
  for (const char* name : {"A.PDF", "B.PDF", "C.PDF"})
    EXPECT_EQ(readFile(root / "docs" / name), "%PDF-1.4\n% A123\n");
  EXPECT_TRUE(fs::is_empty(prog / "OUT"));
}

TEST_F(MakerTest, FolderModeStopsAtTheFirstFailureAndKeepsEarlierPdfs) {
  writeDocument(root / "docs" / "a.dat", "AAA", "NC ", "000");
  // The code "../" is refused before any path is built from it, after a.dat is already done.
  writeDocument(root / "docs" / "b.dat", "../", "NC ", "000");
  writeDocument(root / "docs" / "c.dat", "CCC", "NC ", "000");
  const std::string docs = fs::canonical(root / "docs").string();
  const Outcome o = runMaker({"docs"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, processLine(docs + "/a.dat") + processLine(docs + "/b.dat") +
                       "\nErrore: codice documento non valido nel file " + docs + "/b.dat." + kReport);
  // The PDF of an earlier document stays after a later failure.
  EXPECT_TRUE(fs::exists(root / "docs" / "A.PDF"));
  EXPECT_FALSE(fs::exists(root / "docs" / "C.PDF"));
  // Only a.dat reached the engine; c.dat was never started.
  EXPECT_EQ(engineCalls().size(), 1u);
  EXPECT_FALSE(fs::exists(root / "NCA.DAT")) << "the code never reaches a path";
}

TEST_F(MakerTest, EachErrorEndsWithItsMessageAndExitOne) {
  struct Case {
    const char* name;
    std::function<void(MakerTest&)> setup;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string message;  // before the exit report
  };
  const auto none = [](MakerTest&) {};
  const std::string doc = "docs/d.dat";
  const std::string proc = processLine(doc);
  const std::string outFolder = fs::canonical(prog / "OUT").string() + "/";
  const std::string longArg = "docs/" + std::string(260, 'x') + ".dat";
  // Every case starts from a fresh d.dat (code 123, type "NC ") and a freshly laid out program
  // folder, then applies its own setup. The case "no work folder" shows that the document's path
  // stays relative in the message, as given.
  const Case cases[] = {
      {"no argument", none, {}, {}, "\nErrore: parametro nomeFile|nomeDir mancante."},
      {"empty argument", none, {""}, {}, "\nErrore: parametro nomeFile|nomeDir mancante."},
      {"folder without documents",
       [](MakerTest& t) { fs::create_directories(t.root / "empty"); },
       {"empty"},
       {},
       "\nErrore: non ci sono file .DAT nella directory empty"},
      {"missing folder", none, {"nowhere/"}, {}, "\nErrore: non ci sono file .DAT nella directory nowhere/"},
      {"missing document",
       none,
       {"docs/none.dat"},
       {},
       processLine("docs/none.dat") + "file docs/none.dat non trovato"},
      {"document named like a file is a folder",
       [](MakerTest& t) { fs::create_directories(t.root / "docs/x.dat"); },
       {"docs/x.dat"},
       {},
       processLine("docs/x.dat") + "file docs/x.dat non trovato"},
      {"missing library",
       [](MakerTest& t) { fs::remove(t.prog / "Qlprtx.so"); },
       {doc},
       {},
       proc + "\nErrore caricando la DLL \"Qlprtx.so\"."},
      {"library without entry",
       [](MakerTest& t) { t.layOut(t.prog, NOENTRY_ENGINE); },
       {doc},
       {},
       proc + "\nErrore caricando la funzione 'QLPRTX' dalla DLL \"Qlprtx.so\"."},
      {"engine fails",
       none,
       {doc},
       {{"STANDIN_ENGINE_RESULT", "3"}},
       proc + "\n[3] Ritornato da \"QLPRTX\"."},
      {"engine fails with a negative result",
       none,
       {doc},
       {{"STANDIN_ENGINE_RESULT", "-1"}},
       proc + "\n[-1] Ritornato da \"QLPRTX\"."},
      {"engine writes no PDF, a stale one is left",
       [](MakerTest& t) { std::ofstream(t.prog / "OUT" / "Orvel.pdf") << "stale"; },
       {doc},
       {{"STANDIN_ENGINE_NO_PDF", "1"}},
       proc + "\nErrore: copia del file " + outFolder + "Orvel.pdf in " +
           fs::canonical(prog).parent_path().string() + "/docs/D.PDF non riuscita."},
      {"no work folder",
       [](MakerTest& t) { fs::remove_all(t.prog / "OUT"); },
       {doc},
       {},
       proc + "\nErrore: copia del file docs/d.dat in " + outFolder + "NCA123.DAT non riuscita."},
      {"argument too long", none, {longArg}, {}, "\nErrore: percorso troppo lungo: " + longArg},
  };
  // Traces each failure with its case name, since all cases share one test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "docs");
    fs::create_directories(root / "docs");
    writeDocument(root / "docs" / "d.dat", "123", "NC ", "000");
    // Restores the engine and OUT/ that an earlier case's setup removed or replaced.
    layOut(prog);
    c.setup(*this);
    const Outcome o = runMaker(c.args, c.env);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, c.message + kReport);
    EXPECT_FALSE(fs::exists(root / "docs" / "D.PDF"));
    // Checks that every failure, including one before the engine, deletes the work file it may
    // have made.
    EXPECT_FALSE(fs::exists(prog / "OUT" / "NCA123.DAT")) << "no work file left behind";
  }
}

TEST_F(MakerTest, AFailedOrKilledRunLeavesNothingThatStopsTheNext) {
  writeDocument(root / "docs" / "d.dat", "123", "NC ", "000");
  const std::string out = fs::canonical(prog / "OUT").string() + "/";
  // The disk fills while the engine writes its PDF: the failure is named, and the
  // work files go.
  const Outcome full =
      runMaker({"docs/d.dat"}, {{"STANDIN_ENGINE_DISK_FULL", "1"}, {"STANDIN_ENGINE_RESULT", "-1"}});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.err,
            processLine("docs/d.dat") + "\n[-1] Ritornato da \"QLPRTX\"." + diskFull(out) + kReport);
  EXPECT_TRUE(fs::is_empty(prog / "OUT"));
  // An engine that returns 0 though its PDF could not be written: the same.
  const Outcome noPdf = runMaker({"docs/d.dat"}, {{"STANDIN_ENGINE_DISK_FULL", "1"}});
  EXPECT_EQ(noPdf.err, processLine("docs/d.dat") + "\nErrore: copia del file " + out + "Orvel.pdf in " +
                           fs::canonical(root / "docs").string() + "/D.PDF non riuscita." + diskFull(out) +
                           kReport);
  EXPECT_TRUE(fs::is_empty(prog / "OUT"));

  // With room again the document renders.
  const Outcome again = runMaker({"docs/d.dat"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(readFile(root / "docs" / "D.PDF"), "%PDF-1.4\n% A123\n");

  // A killed run leaves the work file behind, as a second name of the document: it is
  // replaced, and the document kept.
  fs::remove(root / "docs" / "D.PDF");
  // A hard link makes the work file a second name of d.dat. Writing through that name would change
  // the document itself, which the last check rules out by reading d.dat's header.
  fs::create_hard_link(root / "docs" / "d.dat", prog / "OUT" / "NCA123.DAT");
  const Outcome afterKill = runMaker({"docs/d.dat"});
  EXPECT_EQ(afterKill.exitCode, 0) << afterKill.err;
  EXPECT_EQ(readFile(root / "docs" / "D.PDF"), "%PDF-1.4\n% A123\n");
  EXPECT_TRUE(fs::is_empty(prog / "OUT"));
  EXPECT_EQ(readFile(root / "docs" / "d.dat").substr(0, 4), "0123");
}

TEST_F(MakerTest, DocumentThatIsItsOwnWorkFileIsRefusedAndKept) {
  const std::string work = fs::canonical(prog / "OUT").string() + "/NCA123.DAT";
  // The document is written at exactly the work file path its own code and type produce,
  // NCA123.DAT in OUT/.
  writeDocument(work, "123", "NC ", "000");
  const std::string content = readFile(work);
  const Outcome o = runMaker({work});
  EXPECT_EQ(o.exitCode, 1);
  // The copy of a file onto itself is refused and named with the same path twice.
  EXPECT_EQ(o.err, processLine(work) + "\nErrore: copia del file " + work + " in " + work + " non riuscita." +
                       kReport);
  EXPECT_EQ(readFile(work), content);
}

TEST_F(MakerTest, RelativeArgumentWithoutACurrentFolderIsRefused) {
  // Where a relative argument would land if it were taken from the program folder.
  writeDocument(prog / "d.dat", "123", "NC ", "000");
  fs::create_directories(prog / "docs");
  writeDocument(prog / "docs" / "e.dat", "456", "NC ", "000");
  cwdGone = root / "gone";
  for (const char* arg : {"d.dat", "docs"}) {
    // Made again on each pass, because the child removes it before starting the maker.
    fs::create_directories(cwdGone);
    const Outcome o = runMaker({arg});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "\nErrore: percorso non valido: " + std::string(arg) + kReport);
  }
  EXPECT_FALSE(fs::exists(root / "engine.log")) << "the engine is never called";
}

TEST_F(MakerTest, UnusableProgramFolderIsRefusedWhateverTheArgument) {
  writeDocument(root / "docs" / "d.dat", "123", "NC ", "000");
  // The program folder path holds a blank, which is refused before the argument is looked at.
  layOut(root / "with blank");
  Outcome o = runMaker({"docs/d.dat"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err,
            "\nErrore: presenza di spazi nel nome completo dell'eseguibile. Occorre installarlo in un'altra "
            "directory\n." +
                kReport);
  // An argument that names nothing gives the same message, showing the folder check comes first.
  EXPECT_EQ(runMaker({"whatever"}).err, o.err);

  // Behind the program folder the engine puts its work files (256-byte fields) and
  // the logo's name (199 bytes and a NUL): 188 characters fit, 189 do not.
  const std::string base = fs::canonical(root).string() + "/";
  // Each length is that of the whole program folder path with its closing "/": 188 is accepted and
  // 189 and 250 are refused.
  for (const std::size_t length : {188u, 189u, 250u}) {
    SCOPED_TRACE(length);
    // base already ends in "/" and the folder gets one more from the maker, hence the -1: for 188
    // the folder string has 187 characters.
    const fs::path folder = base + std::string(length - base.size() - 1, 'p');  // and the closing "/"
    layOut(folder);
    // Cleared so that each length sees only its own calls.
    fs::remove(root / "engine.log");
    o = runMaker({"docs/d.dat"});
    if (length == 188) {
      EXPECT_EQ(o.exitCode, 0) << o.err;
      EXPECT_EQ(engineCalls().size(), 1u);
    } else {
      EXPECT_EQ(o.exitCode, 1);
      // The message names the folder with its closing "/" and gives 187 as the limit, the length
      // without it.
      EXPECT_EQ(o.err, "\nErrore: percorso troppo lungo: " + folder.string() +
                           "/\nLa cartella del programma deve avere un percorso di al massimo 187 caratteri: "
                           "occorre installarlo in un'altra directory." +
                           kReport);
      EXPECT_FALSE(fs::exists(root / "engine.log")) << "the engine is never called";
    }
  }
}
