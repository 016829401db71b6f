# Third-party libraries, each found once and wrapped as an imported target.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)

# ALGLIB ships a config file that sets variables but defines no target.
find_package(ALGLIB QUIET)
if(NOT ALGLIB_FOUND)
  find_path(ALGLIB_INCLUDE_DIRS ap.h PATH_SUFFIXES libalglib REQUIRED)
  find_library(ALGLIB_LIB NAMES alglib REQUIRED)
endif()
if(NOT TARGET ALGLIB::alglib)
  add_library(ALGLIB::alglib UNKNOWN IMPORTED)
  # Headers are included as <libalglib/ap.h>: their plain names would clash with ours.
  get_filename_component(_alglib_parent "${ALGLIB_INCLUDE_DIRS}" DIRECTORY)
  set_target_properties(ALGLIB::alglib PROPERTIES
    IMPORTED_LOCATION "${ALGLIB_LIB}"
    INTERFACE_INCLUDE_DIRECTORIES "${_alglib_parent}")
endif()

# Qt is found here for the widget layers; headless targets are checked not to link it.
find_package(Qt6 6.4 QUIET COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets Network Concurrent Svg
             SvgWidgets PrintSupport LinguistTools Test)
if(Qt6_FOUND)
  set(CMAKE_AUTOMOC_PATH_PREFIX ON)
  # Qt's lower-case keywords are macros: they would break the headless headers' own `slots`
  # wherever a file includes Qt first (our code writes Q_SLOTS, Q_SIGNALS and Q_EMIT).
  add_compile_definitions(QT_NO_KEYWORDS)
endif()

# SLEEF: vectorised log and atan2 of the sensitivity-matrix kernel.
pkg_check_modules(SLEEF REQUIRED IMPORTED_TARGET sleef)

# dxflib: the DXF drawings of the charts.
pkg_check_modules(DXFLIB REQUIRED IMPORTED_TARGET dxflib)

# minizip: the zip container of .xlsx workbooks read by the table import.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# FreeXL: the binary .xls workbooks (BIFF 2-8) read by the table import.
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
# libxlsxwriter: the spreadsheet exports.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)

# FFmpeg's libraries: the 3D viewer's video recording (MPEG-4 part 2 in AVI).
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale)
