# Recipes for the program's libraries, built for 64-bit Windows from Debian's
# own source packages into a prefix outside the checkout. Sourced by
# scripts/build-windows.sh, which sets:
#   PREFIX  the install prefix (include/, lib/, lib/pkgconfig/, share/)
#   WORK    a scratch folder for sources and build trees
#   HOST    x86_64-w64-mingw32
#   JOBS    parallel make jobs
# Each library leaves $PREFIX/.done-<name> behind, so an interrupted build
# resumes with the next library. Raise RECIPE_REVISION when a recipe changes
# what it installs: it is part of the prefix's key.
RECIPE_REVISION=5

# Source package of each library: the Debian package the Linux build links
# against names it, so both builds use the same version.
DEPS_DEV_PACKAGES=(zlib1g-dev libpcre2-dev libzip-dev libxlsxwriter-dev libisal-dev tcl8.6-dev tk8.6-dev libicu-dev
  libgtest-dev)

# "source=version" of the package's source, from the installed -dev package,
# or the archive's candidate when it is not installed.
deps_source_of() {
  local dev=$1 src ver
  if src=$(dpkg-query -W -f='${source:Package}=${source:Version}' "$dev" 2>/dev/null) && [ -n "${src#=}" ]; then
    echo "$src"
    return
  fi
  src=$(apt-cache show "$dev" | awk '/^Source:/{print $2; exit}')
  [ -n "$src" ] || src=$dev
  ver=$(apt-cache showsrc "$src" | awk '/^Version:/{print $2}' | sort -V | tail -1)
  echo "$src=$ver"
}

# Unpacks one source package (Debian's patches applied) into $WORK and prints
# its folder.
deps_unpack() {
  local spec=$1 name=${1%%=*}
  local dir=$WORK/src/$name
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    # The exact version first; where the archive no longer offers its
    # source (a security update's, on some mirrors), the newest one it has.
    local ver
    if ! (cd "$dir" && apt-get source -q --only-source "$spec" >apt-source.log 2>&1); then
      for ver in $(apt-cache showsrc "$name" | awk '/^Version:/{print $2}' | sort -Vru); do
        [ "$name=$ver" = "$spec" ] && continue
        rm -rf "${dir:?}"/*
        if (cd "$dir" && apt-get source -q --only-source "$name=$ver" >apt-source.log 2>&1); then
          echo "warning: $spec has no source in the archive; built $name=$ver" >&2
          echo "$name=$ver (for $spec)" >>"$PREFIX/versions-built.txt"
          break
        fi
      done
      ls -d "$dir"/*/ >/dev/null 2>&1 || { cat "$dir/apt-source.log" >&2; return 1; }
    fi
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

deps_done() { [ -f "$PREFIX/.done-$1" ]; }
deps_mark() { touch "$PREFIX/.done-$1"; }

deps_cmake() {
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    -DCMAKE_C_COMPILER="$HOST-gcc-posix" -DCMAKE_CXX_COMPILER="$HOST-g++-posix" \
    -DCMAKE_RC_COMPILER="$HOST-windres" \
    -DCMAKE_FIND_ROOT_PATH="/usr/$HOST;$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
    { tail -30 "$build.log" >&2; return 1; }
  cmake --build "$build" -j"$JOBS" >>"$build.log" 2>&1 || { tail -40 "$build.log" >&2; return 1; }
  cmake --install "$build" >>"$build.log" 2>&1
}

build_zlib() {
  local src
  src=$(deps_unpack "$(deps_source_of zlib1g-dev)")
  # Debian's source has no win32/ makefile: the plain configure, static only.
  (cd "$src" && CHOST="$HOST" CC="$HOST-gcc-posix" AR="$HOST-ar" RANLIB="$HOST-ranlib" \
    ./configure --static --prefix="$PREFIX" && make -j"$JOBS" libz.a && make install) >"$WORK/zlib.log" 2>&1 ||
    { tail -20 "$WORK/zlib.log" >&2; return 1; }
}

build_pcre2() {
  local src
  src=$(deps_unpack "$(deps_source_of libpcre2-dev)")
  # JIT as in Debian's build; the program only uses the 8-bit library.
  deps_cmake "$src" "$WORK/pcre2-build" -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF
}

build_libzip() {
  local src
  src=$(deps_unpack "$(deps_source_of libzip-dev)")
  # Only deflate (zlib) and the Windows crypto API, as nothing else is read.
  deps_cmake "$src" "$WORK/libzip-build" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
  # A static libzip on Windows is declared without dllimport only when
  # ZIP_STATIC is defined by whoever includes zip.h.
  sed -i -e 's/^Cflags: \(.*\)$/Cflags: \1 -DZIP_STATIC/' -e 's/^Libs.private:.*$/& -lbcrypt -lz/' \
    "$PREFIX/lib/pkgconfig/libzip.pc"
  grep -q '^Libs.private' "$PREFIX/lib/pkgconfig/libzip.pc" ||
    echo 'Libs.private: -lbcrypt -lz' >>"$PREFIX/lib/pkgconfig/libzip.pc"
}

build_libxlsxwriter() {
  local src
  src=$(deps_unpack "$(deps_source_of libxlsxwriter-dev)")
  # The bundled minizip's Win32 file functions take the UTF-8 name as UTF-16,
  # but its MinGW branch hides them by undefining _WIN32: keep _WIN32 and
  # build iowin32.c, so a name like "già ✓.xlsx" is opened as such.
  perl -0pi -e 's/#ifdef __MINGW32__\n#undef _WIN32\n#endif\n//g' "$src/src/packager.c" "$src/src/utility.c"
  if ! grep -q 'MINGW' "$src/CMakeLists.txt.brelvo" 2>/dev/null; then
    sed 's/^    if(MSVC)$/    if(WIN32)/' "$src/CMakeLists.txt" >"$src/CMakeLists.txt.brelvo.tmp"
    mv "$src/CMakeLists.txt.brelvo.tmp" "$src/CMakeLists.txt"
    echo MINGW >"$src/CMakeLists.txt.brelvo"
  fi
  deps_cmake "$src" "$WORK/xlsxwriter-build" -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
  local version
  version=$(sed -n 's/^#define LXW_VERSION "\(.*\)"/\1/p' "$src/include/xlsxwriter.h")
  cat >"$PREFIX/lib/pkgconfig/xlsxwriter.pc" <<EOF
prefix=$PREFIX
Name: xlsxwriter
Description: A C library for creating Excel XLSX files
Version: $version
Requires.private: zlib
Libs: -L\${prefix}/lib -lxlsxwriter
Cflags: -I\${prefix}/include
EOF
}

build_isal() {
  local src
  src=$(deps_unpack "$(deps_source_of libisal-dev)")
  # The deflate encoder's Windows prologue keeps xmm6-xmm15 in slots 8 bytes
  # apart, though each register is 16 bytes: the caller got back every one of
  # them but xmm15 with its upper half overwritten by the next register's
  # lower half (the code that keeps a value in one across the call then sees
  # garbage). The slots are 16 bytes apart, as the save area is sized.
  sed -i 's/\(xmm_save_mem_offset + [0-9]\)\*8\]/\1*16]/' "$src/igzip/encode_df_04.asm" "$src/igzip/encode_df_06.asm"
  if grep -q 'xmm_save_mem_offset + [1-9]\*8\]' "$src/igzip/encode_df_04.asm" "$src/igzip/encode_df_06.asm"; then
    echo "ISA-L's register save slots were not mended" >&2
    return 1
  fi
  (cd "$src" && ./autogen.sh && ./configure --host="$HOST" --prefix="$PREFIX" --disable-shared \
    CC="$HOST-gcc-posix" && make -j"$JOBS" && make install) >"$WORK/isal.log" 2>&1 ||
    { tail -30 "$WORK/isal.log" >&2; return 1; }
}

build_tcl() {
  local src
  src=$(deps_unpack "$(deps_source_of tcl8.6-dev)")
  mkdir -p "$WORK/tcl-build"
  (cd "$WORK/tcl-build" && "$src/win/configure" --host="$HOST" --prefix="$PREFIX" --enable-64bit \
    --disable-shared CC="$HOST-gcc-posix" && make -j"$JOBS" && make install) >"$WORK/tcl.log" 2>&1 ||
    { tail -30 "$WORK/tcl.log" >&2; return 1; }
}

build_tk() {
  local src
  src=$(deps_unpack "$(deps_source_of tk8.6-dev)")
  mkdir -p "$WORK/tk-build"
  (cd "$WORK/tk-build" && "$src/win/configure" --host="$HOST" --prefix="$PREFIX" --enable-64bit \
    --disable-shared --with-tcl="$WORK/tcl-build" CC="$HOST-gcc-posix" && make -j"$JOBS" && make install) \
    >"$WORK/tk.log" 2>&1 || { tail -30 "$WORK/tk.log" >&2; return 1; }
  # A static Tk needs its own resources (cursors, the default icon) in the
  # program's resource script: keep them beside the library.
  install -d "$PREFIX/share/tk-rc"
  cp -r "$src/win/rc/." "$PREFIX/share/tk-rc/"
}

# Only ICU's common library is built for Windows (the program uses case
# mapping, character properties and converters, nothing of i18n), and the
# stub data library, replaced below. A cross build wants a configured native
# build folder beside it; nothing in common/ runs a native tool, so the
# native side is configured, not built. The data tools (icupkg, genccode)
# come from Debian's icu-devtools of the same version.
build_icu() {
  local src
  src=$(deps_unpack "$(deps_source_of libicu-dev)")
  local native=$WORK/icu-native cross=$WORK/icu-cross
  if [ ! -f "$native/config/icucross.mk" ] || [ ! -f "$native/config/icucross.inc" ]; then
    rm -rf "$native"
    mkdir -p "$native"
    # The cross build reads the native side's icucross.mk and icucross.inc,
    # which only the native build's own make writes.
    (cd "$native" && "$src/source/configure" --disable-tests --disable-samples &&
      make config/icucross.mk config/icucross.inc) \
      >"$WORK/icu-native.log" 2>&1 || { tail -30 "$WORK/icu-native.log" >&2; return 1; }
  fi
  rm -rf "$cross"
  mkdir -p "$cross/lib" "$cross/bin"  # the top-level make, not run, would make them
  (cd "$cross" && "$src/source/configure" --host="$HOST" --with-cross-build="$native" --prefix="$PREFIX" \
    --enable-static --disable-shared --disable-tests --disable-samples --disable-tools --disable-extras \
    --disable-icuio --disable-layoutex CC="$HOST-gcc-posix" CXX="$HOST-g++-posix" \
    CPPFLAGS="-DU_STATIC_IMPLEMENTATION" &&
    make -j"$JOBS" -C stubdata && make -j"$JOBS" -C common &&
    make -C stubdata install && make -C common install) >"$WORK/icu-cross.log" 2>&1 ||
    { tail -30 "$WORK/icu-cross.log" >&2; return 1; }
  build_icu_pkgconfig "$src"
  build_icu_data "$src"
}

# icu-uc.pc for the static common library alone.
build_icu_pkgconfig() {
  local version
  version=$(sed -n 's/^#define U_ICU_VERSION "\(.*\)"/\1/p' "$1/source/common/unicode/uvernum.h")
  mkdir -p "$PREFIX/lib/pkgconfig"
  cat >"$PREFIX/lib/pkgconfig/icu-uc.pc" <<EOF
prefix=$PREFIX
Name: icu-uc
Description: International Components for Unicode: Common library (static, Windows)
Version: $version
Libs: -L\${prefix}/lib -lsicuuc -lsicudt
Libs.private: -ladvapi32
Cflags: -I\${prefix}/include -DU_STATIC_IMPLEMENTATION
EOF
}

# ICU's data items the program needs, in one small package linked into the
# .exe in place of the stub data library: the converter alias table and the
# converters for the legacy code pages an .xls may declare (biff_text.cpp).
# Case mapping, character properties and NFC are built into the common
# library itself.
ICU_CODE_PAGES=(US-ASCII macintosh cp437 cp708 cp720 cp737 cp775 cp850 cp852 cp855 cp857 cp858 cp860 cp861 cp862
  cp863 cp864 cp865 cp866 cp869 windows-874 cp932 cp936 cp949 cp950 cp1361
  windows-1250 windows-1251 windows-1252 windows-1253 windows-1254 windows-1255 windows-1256 windows-1257 windows-1258)

build_icu_data() {
  local src=$1 data=$WORK/icu-data
  rm -rf "$data"
  mkdir -p "$data/items"
  local full name
  full=$(ls "$src"/source/data/in/icudt*l.dat)
  name=$(basename "$full" .dat)
  # Canonical converter names, as the converter files are named (the
  # system's ICU is the same version, from the same source package).
  cat >"$data/names.c" <<'EOF'
#include <stdio.h>
#include <unicode/ucnv.h>
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open(argv[i], &status);
        if (U_FAILURE(status)) continue;  /* ICU has none: the reader falls back, on every platform alike */
        UConverterType type = ucnv_getType(c);
        if (type == UCNV_MBCS || type == UCNV_DBCS || type == UCNV_SBCS) printf("%s.cnv\n", ucnv_getName(c, &status));
        ucnv_close(c);
    }
    return 0;
}
EOF
  gcc -o "$data/names" "$data/names.c" -licuuc
  {
    echo cnvalias.icu
    "$data/names" "${ICU_CODE_PAGES[@]}" | sort -u
  } >"$data/list.txt"
  # Some converters extend a base table: icupkg names what is missing, and
  # that goes in too, until nothing is.
  local attempt missing
  for attempt in 1 2 3 4 5; do
    rm -f "$data/$name.dat"
    icupkg -x "$data/list.txt" -d "$data/items" "$full"
    missing=$(icupkg -tl -s "$data/items" -a "$data/list.txt" new "$data/$name.dat" 2>&1 |
      sed -n 's/.*depends on missing item \(.*\)$/\1/p' | sort -u)
    [ -z "$missing" ] && [ -f "$data/$name.dat" ] && break
    echo "$missing" >>"$data/list.txt"
  done
  [ -f "$data/$name.dat" ] || { echo "no ICU data package" >&2; return 1; }
  genccode -d "$data" "$data/$name.dat"
  # ICU looks for its data under the name without the byte-order letter.
  sed -i "s/\b${name}_dat\b/${name%l}_dat/" "$data/${name}_dat.c"
  "$HOST-gcc-posix" -O1 -I"$PREFIX/include" -c -o "$data/$name.o" "$data/${name}_dat.c"
  rm -f "$PREFIX/lib/libsicudt.a"
  "$HOST-ar" rcs "$PREFIX/lib/libsicudt.a" "$data/$name.o"
}

# The tests' framework, for the tests run under Wine.
build_googletest() {
  local src
  src=$(deps_unpack "$(deps_source_of libgtest-dev)")
  deps_cmake "$src" "$WORK/googletest-build" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# The order matters: libzip and libxlsxwriter link zlib.
DEPS_LIBRARIES=(zlib pcre2 libzip libxlsxwriter isal tcl tk icu googletest)

# Builds every library not yet in the prefix, or the ones named.
deps_build() {
  local libs=("$@")
  [ ${#libs[@]} -gt 0 ] || libs=("${DEPS_LIBRARIES[@]}")
  mkdir -p "$PREFIX" "$WORK"
  local lib start
  for lib in "${libs[@]}"; do
    deps_done "$lib" && continue
    start=$(date +%s)
    echo "Building $lib for Windows..."
    "build_$lib" || { echo "building $lib failed" >&2; return 1; }
    deps_mark "$lib"
    echo "  $lib: $(($(date +%s) - start)) s"
  done
}
