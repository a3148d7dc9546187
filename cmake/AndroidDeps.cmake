# The same third-party libraries as cmake/Deps.cmake, for the Android build (android/, through the
# NDK's CMake). The NDK has none of them, so each is built from its source tree on the build machine:
# MF_ANDROID_SOURCES names a folder with one tree per library, under these names (docs/android.md
# says how to lay them out from Debian's source packages):
#   SDL2  SDL2_ttf  freetype  bullet3  recastnavigation  sqlite (the sqlite3.c amalgamation)
#   openal-soft  glm  nlohmann_json  stb
set(MF_ANDROID_SOURCES "" CACHE PATH "Folder holding the source trees of the libraries the game uses")

function(mf_android_source var name)
  set(dir ${MF_ANDROID_SOURCES}/${name})
  if(NOT EXISTS ${dir})
    message(FATAL_ERROR "The Android build needs the ${name} source tree at ${dir} (see docs/android.md)")
  endif()
  set(${var} ${dir} PARENT_SCOPE)
endfunction()

find_package(Threads REQUIRED)
set(BUILD_SHARED_LIBS OFF)

# SDL itself: shared, as SDL's Java activity loads libSDL2.so before the game's libmain.so.
mf_android_source(_sdl SDL2)
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${_sdl} ${CMAKE_BINARY_DIR}/deps/SDL2 EXCLUDE_FROM_ALL)

mf_android_source(_freetype freetype)
set(FT_DISABLE_HARFBUZZ ON CACHE BOOL "" FORCE)
set(FT_DISABLE_PNG ON CACHE BOOL "" FORCE)
set(FT_DISABLE_BZIP2 ON CACHE BOOL "" FORCE)
set(FT_DISABLE_BROTLI ON CACHE BOOL "" FORCE)
add_subdirectory(${_freetype} ${CMAKE_BINARY_DIR}/deps/freetype EXCLUDE_FROM_ALL)
if(NOT TARGET Freetype::Freetype)
  add_library(Freetype::Freetype ALIAS freetype)
endif()
mf_android_source(_ttf SDL2_ttf)
set(SDL2TTF_VENDORED OFF CACHE BOOL "" FORCE)
set(SDL2TTF_SAMPLES OFF CACHE BOOL "" FORCE)
set(SDL2TTF_HARFBUZZ OFF CACHE BOOL "" FORCE)
add_subdirectory(${_ttf} ${CMAKE_BINARY_DIR}/deps/SDL2_ttf EXCLUDE_FROM_ALL)

mf_android_source(_bullet bullet3)
foreach(_off BUILD_BULLET2_DEMOS BUILD_OPENGL3_DEMOS BUILD_EXTRAS BUILD_UNIT_TESTS BUILD_CPU_DEMOS BUILD_BULLET3
             INSTALL_LIBS)
  set(${_off} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${_bullet} ${CMAKE_BINARY_DIR}/deps/bullet3 EXCLUDE_FROM_ALL)
add_library(mf::bullet INTERFACE IMPORTED)
target_include_directories(mf::bullet SYSTEM INTERFACE ${_bullet}/src)
target_link_libraries(mf::bullet INTERFACE BulletDynamics BulletCollision LinearMath)

mf_android_source(_recast recastnavigation)
foreach(_off RECASTNAVIGATION_DEMO RECASTNAVIGATION_TESTS RECASTNAVIGATION_EXAMPLES)
  set(${_off} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${_recast} ${CMAKE_BINARY_DIR}/deps/recastnavigation EXCLUDE_FROM_ALL)
add_library(mf::recast INTERFACE IMPORTED)
target_include_directories(mf::recast SYSTEM INTERFACE ${_recast}/Recast/Include ${_recast}/Detour/Include
                                                       ${_recast}/DetourCrowd/Include)
target_link_libraries(mf::recast INTERFACE DetourCrowd Detour Recast)

mf_android_source(_sqlite sqlite)
add_library(mf_sqlite3 STATIC ${_sqlite}/sqlite3.c)
target_include_directories(mf_sqlite3 SYSTEM PUBLIC ${_sqlite})
target_compile_definitions(mf_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
add_library(SQLite::SQLite3 ALIAS mf_sqlite3)

mf_android_source(_openal openal-soft)
foreach(_off ALSOFT_UTILS ALSOFT_EXAMPLES ALSOFT_INSTALL)
  set(${_off} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${_openal} ${CMAKE_BINARY_DIR}/deps/openal-soft EXCLUDE_FROM_ALL)
add_library(mf::openal INTERFACE IMPORTED)
target_include_directories(mf::openal SYSTEM INTERFACE ${_openal}/include)
target_link_libraries(mf::openal INTERFACE OpenAL)

mf_android_source(_glm glm)
add_subdirectory(${_glm} ${CMAKE_BINARY_DIR}/deps/glm EXCLUDE_FROM_ALL)
mf_android_source(_json nlohmann_json)
set(JSON_BuildTests OFF CACHE BOOL "" FORCE)
add_subdirectory(${_json} ${CMAKE_BINARY_DIR}/deps/nlohmann_json EXCLUDE_FROM_ALL)

# Header-only on the desktop through pkg-config: the same names here, so the engine's lists stay one.
mf_android_source(_stb stb)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE ${_stb})
# OpenGL ES 3 and EGL from the NDK where the desktop has epoxy.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_link_libraries(PkgConfig::EPOXY INTERFACE GLESv3 EGL)
