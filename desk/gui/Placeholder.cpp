// Keeps the library non-empty until its first sources land.
namespace pelorin { int deskGuiLinked = 1; }
