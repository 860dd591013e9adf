# Names of the system that the platform layers take from it: where the host,
# the libraries and the database build find their shared configuration file
# (the environment variable that names it, else FOLDER/FILE under
# $XDG_CONFIG_HOME or ~/.config). platform/rtl is given them at build time, so
# every copy of the runtime in a process (the host's, each library's, the
# database engine's) looks in the same place.
set(OST_CONFIG_VARIABLE "OSTRIVEL_CONFIG" CACHE STRING
  "Environment variable naming the shared configuration file")
set(OST_CONFIG_FOLDER "ostrivel" CACHE STRING
  "Folder of the shared configuration file under $XDG_CONFIG_HOME or ~/.config")
set(OST_CONFIG_FILE "ostrivel.conf" CACHE STRING "Name of the shared configuration file")
# The environment variable that stands every copy of the runtime's clock at
# one moment (a host's runs whose dates must not move).
set(OST_CLOCK_VARIABLE "OSTRIVEL_CLOCK" CACHE STRING
  "Environment variable that fixes the clock of the host and its libraries")
