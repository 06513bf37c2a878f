// The update server's answers: a data-download request ("DDREQ 1",
// docs/formats.md) asks for version files (kind 6) and payloads (kind 1) of
// the offers kept in a folder, "<name>.ver" (INI: [General] Version) beside
// "<name>.rtp"; the answer is a data-download reply ("DDREP 1").
//
// A version item whose version number (the digits after the colon of the
// offer's [General] Version) equals the one asked about answers code 11004
// and no bytes; otherwise the ".ver" file. A payload item answers the
// ".rtp" file from the request's resume offset (the first item only). Only
// plain names (letters, digits, ".", "_", "-"; at most 25 characters) are
// looked up.
#pragma once

#include <cstdint>
#include <string>

// The status of the answer: 200 with the reply, 400 for a request that
// cannot be read, 404 when a payload asked for is not offered.
// A storedName (a test fault) replaces the name every record is stored
// under.
int efsAnswerUpdates(const std::string& offersDir, const std::string& request, std::string* reply,
                     const std::string& storedName = std::string());
// The digits after the colon of a version text, read as one number.
std::uint32_t efsVersionNumber(const std::string& version);
