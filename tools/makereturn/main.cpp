// makereturn --library FOLDER --values FILE [--damage-text FORM[c].FIELD[r]] -o RETURN
// makereturn --library FOLDER --transfer-from LAST -o RETURN
// makereturn --library FOLDER --show RETURN FORM[c].FIELD[r]
// See makereturn.h.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/makereturn/makereturn.h"

namespace {

// Exit status 2 marks a bad command line; Fail returns 1 for a request that was understood but
// could not be carried out.
int Usage() {
  std::fprintf(stderr,
               "usage: makereturn --library FOLDER --values FILE [--damage-text FORM[copy].FIELD[row]] -o RETURN\n"
               "       makereturn --library FOLDER --transfer-from LAST.tax -o RETURN\n"
               "       makereturn --library FOLDER --show RETURN FORM[copy].FIELD[row]\n");
  return 2;
}

int Fail(const std::string& fault) {
  std::fprintf(stderr, "%s\n", fault.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string library, values, last, output, shown, place, damage;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // No option stands alone, so an argument with nothing after it is refused before its name is
    // looked at. That also keeps argv[++i] below inside the array.
    if (i + 1 >= argc) return Usage();
    if (option == "--library") library = argv[++i];
    else if (option == "--values") values = argv[++i];
    else if (option == "--transfer-from") last = argv[++i];
    else if (option == "-o") output = argv[++i];
    else if (option == "--damage-text") damage = argv[++i];
    else if (option == "--show" && i + 2 < argc) {
      // This option takes two values, hence the check of i + 2 above; with just one value left the
      // chain falls through to Usage.
      shown = argv[++i];
      place = argv[++i];
    } else {
      return Usage();
    }
  }
  // Counts the modes asked for, and exactly one must be named. The comparison of the two empty()
  // results demands -o unless a value is shown and refuses it when one is: "--show R P -o X" has
  // both filled, so the sides are equal and the usage is printed.
  const int modes = (values.empty() ? 0 : 1) + (last.empty() ? 0 : 1) + (shown.empty() ? 0 : 1);
  if (library.empty() || modes != 1 || shown.empty() == output.empty()) return Usage();
  if (!damage.empty() && values.empty()) return Usage();

  if (!shown.empty()) {
    std::string value;
    const std::string fault = makereturn::ShowValue(library, shown, place, &value);
    if (!fault.empty()) return Fail(fault);
    // A value that is not there prints as an empty line, with exit status 0.
    std::printf("%s\n", value.c_str());
    return 0;
  }
  if (!last.empty()) {
    const std::string fault = makereturn::TransferReturn({library, last, output});
    return fault.empty() ? 0 : Fail(fault);
  }
  makereturn::Request request;
  request.library = library;
  request.values = values;
  request.output = output;
  request.damage = damage;
  // Binary mode hands the bytes over as they are; MakeReturn strips the carriage returns itself.
  std::ifstream in(request.values, std::ios::binary);
  if (!in) return Fail("makereturn: cannot read " + request.values);
  std::ostringstream text;
  text << in.rdbuf();
  request.text = text.str();
  const std::string fault = makereturn::MakeReturn(request);
  return fault.empty() ? 0 : Fail(fault);
}
