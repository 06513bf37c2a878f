// One HTTPS transfer by libcurl's easy interface alone, the measure the
// filing benchmarks set the program's transfers against: the URL fetched,
// or the file posted to it, trusting the CA given as PEM, the answer's body
// written to `out` (removed again). True for a 200 answer.
#pragma once

#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <string>

namespace benchcurl {

inline bool Transfer(const std::string& url, const std::string* upload, const std::string& caPem,
                     const std::string& out) {
  CURL* easy = curl_easy_init();
  std::FILE* sink = std::fopen(out.c_str(), "wb");
  std::FILE* source = upload != nullptr ? std::fopen(upload->c_str(), "rb") : nullptr;
  curl_blob blob{const_cast<char*>(caPem.data()), caPem.size(), CURL_BLOB_COPY};
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, sink);
  if (source != nullptr) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_READDATA, source);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(std::filesystem::file_size(*upload)));
  }
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  const CURLcode code = curl_easy_perform(easy);
  long answer = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &answer);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  std::fclose(sink);
  if (source != nullptr) std::fclose(source);
  std::error_code error;
  std::filesystem::remove(out, error);
  return code == CURLE_OK && answer == 200;
}

}  // namespace benchcurl
