// Keeps the library non-empty until its first sources land.
namespace pelorin { int deskCoreLinked = 1; }
