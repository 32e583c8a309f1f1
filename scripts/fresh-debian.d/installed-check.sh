#!/usr/bin/env bash
# What scripts/fresh-debian runs inside the fresh system for `installed`,
# from the top of the clone: the package from /root, then only what the suite
# itself needs to build and run (no Qt development files: the program under
# test is the package's).
set -e
source scripts/setup.sh
apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /root/package/*.deb >/dev/null
echo "fresh-debian: installed $(dpkg-query -W -f='${Package} ${Version}' coatwise): $(command -v coatwise)"
install_packages "${coatwise_installed_test_packages[@]}" >/dev/null
ensure_locales "${coatwise_test_locales[@]}"
cmake -S . -B build-installed -DCOATWISE_GUI=OFF -DCOATWISE_TEST_PROGRAM=/usr/bin/coatwise >/dev/null
cmake --build build-installed --parallel "$(nproc)" --target program_test installed_test >/dev/null
ctest --test-dir build-installed -L installed --output-on-failure --timeout 300
