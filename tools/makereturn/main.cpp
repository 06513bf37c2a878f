// makereturn --library FOLDER --values FILE -o RETURN: see makereturn.h.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/makereturn/makereturn.h"

int main(int argc, char** argv) {
  makereturn::Request request;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--library") request.library = argv[i + 1];
    else if (option == "--values") request.values = argv[i + 1];
    else if (option == "-o") request.output = argv[i + 1];
    else request.library.clear();
  }
  if (argc % 2 != 1 || request.library.empty() || request.values.empty() || request.output.empty()) {
    std::fprintf(stderr, "usage: makereturn --library FOLDER --values FILE -o RETURN\n");
    return 2;
  }
  std::ifstream in(request.values, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "makereturn: cannot read %s\n", request.values.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  request.text = text.str();
  const std::string fault = makereturn::MakeReturn(request);
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    return 1;
  }
  return 0;
}
