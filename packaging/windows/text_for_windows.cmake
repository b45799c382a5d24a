# A text file as Windows users open it: CR LF line ends, @VERSION@ filled in.
#   cmake -DIN=README.txt -DOUT=... -DVERSION=1.0 -P text_for_windows.cmake
file(READ "${IN}" text)
string(REPLACE [=[@VERSION@]=] "${VERSION}" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
