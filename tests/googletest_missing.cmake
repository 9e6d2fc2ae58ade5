# The one test of a build configured without GoogleTest.
message(FATAL_ERROR
  "GoogleTest was not found when this build folder was configured, so no test was built.\n"
  "Install it (Debian and Ubuntu: sudo apt-get install libgtest-dev; the README lists the "
  "other systems), then run the cmake configure command again.")
