#!/usr/bin/env bash
# SHA256SUMS as scripts/release signs it: a throwaway key made here signs
# it through COATWISE_SIGN_OPENPGP_KEY, and gpgv, given that key's public half
# alone, verifies the signature; with another key, or over a changed
# SHA256SUMS, it fails. A key with a passphrase signs through
# COATWISE_SIGN_OPENPGP_PASSWORD_FILE. Without a key the release says in one
# line that it is unsigned, and writes no signature.
#   release_signature.sh <scripts/release>
# Exits 77 (a skip) where gpg is missing.
set -uo pipefail
release=$1
for tool in gpg gpgv gpgconf gpg-agent; do
    command -v "$tool" >/dev/null || {
        echo "release signature test skipped: needs gpg, gpgv and gpg-agent (Debian packages gpg, gpgv, gpg-agent)"
        exit 77
    }
done

# Short, under /tmp: gpg-agent's socket is made inside each keyring's folder.
top=$(mktemp -d /tmp/coatwise-sigtest.XXXXXX)
homes=()
cleanup() {
    local home
    for home in "${homes[@]+"${homes[@]}"}"; do
        gpgconf --homedir "$home" --kill gpg-agent 2>/dev/null
    done
    rm -rf "$top"
}
trap cleanup EXIT
failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}
fails() { ! "$@"; }

# make_key NAME [PASSPHRASE]: NAME.key, the secret key as
# `gpg --export-secret-keys` writes it, and NAME.pgp, its public half.
make_key() {
    local name=$1 passphrase=${2:-} home=$top/$1
    mkdir -m 700 "$home"
    homes+=("$home")
    GNUPGHOME=$home gpg --batch --quiet --pinentry-mode loopback --passphrase "$passphrase" \
        --quick-gen-key "Coatwise release test $name <$name@coatwise.invalid>" ed25519 sign never &&
        GNUPGHOME=$home gpg --batch --pinentry-mode loopback --passphrase "$passphrase" \
            --armor --export-secret-keys >"$top/$name.key" &&
        GNUPGHOME=$home gpg --batch --export >"$top/$name.pgp"
}
make_key signer && make_key other && make_key locked 'a passphrase of the test' || {
    echo "FAILED: gpg could not make the test's keys"
    exit 1
}
echo 'a passphrase of the test' >"$top/locked.passphrase"

dist=$top/dist
mkdir "$dist"
echo 'the source' >"$dist/coatwise-0.0.0.tar.xz"
echo 'the package' >"$dist/coatwise_0.0.0_amd64.deb"
(cd "$dist" && sha256sum coatwise-0.0.0.tar.xz coatwise_0.0.0_amd64.deb >SHA256SUMS)

# gpgv with the one key file as its whole keyring, in an empty home.
verify() {
    local keyring=$1 home=$top/verify
    [ -d "$home" ] || mkdir -m 700 "$home"
    GNUPGHOME=$home gpgv --keyring "$keyring" "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" >"$top/gpgv.log" 2>&1
}

out=$(env -u COATWISE_SIGN_OPENPGP_KEY "$release" --sign "$dist" 2>&1)
check "without a key, one line says the release is unsigned" \
    test "$out" = "release: SHA256SUMS is unsigned: no OpenPGP key given (COATWISE_SIGN_OPENPGP_KEY, see scripts/release)"
check "without a key, no signature" test ! -e "$dist/SHA256SUMS.asc"

COATWISE_SIGN_OPENPGP_KEY=$top/signer.key "$release" --sign "$dist" || echo "scripts/release --sign failed"
check "signed: SHA256SUMS.asc is an armoured signature" grep -qx -- '-----BEGIN PGP SIGNATURE-----' "$dist/SHA256SUMS.asc"
check "the signer's key verifies it" verify "$top/signer.pgp"
check "another key does not" fails verify "$top/other.pgp"
cp "$dist/SHA256SUMS" "$top/SHA256SUMS.kept"
echo "0000000000000000000000000000000000000000000000000000000000000000  coatwise-0.0.0.tar.xz" >>"$dist/SHA256SUMS"
check "a changed SHA256SUMS does not verify" fails verify "$top/signer.pgp"
cp "$top/SHA256SUMS.kept" "$dist/SHA256SUMS"

COATWISE_SIGN_OPENPGP_KEY=$top/locked.key COATWISE_SIGN_OPENPGP_PASSWORD_FILE=$top/locked.passphrase \
    "$release" --sign "$dist" </dev/null || echo "scripts/release --sign with a passphrase failed"
check "a key with a passphrase signs, and its key verifies it" verify "$top/locked.pgp"

out=$(COATWISE_SIGN_OPENPGP_KEY=$top/missing.key "$release" --sign "$dist" 2>&1)
check "a key file that is missing stops the signing, and says so" \
    test $? != 0 -a "$out" = "release: COATWISE_SIGN_OPENPGP_KEY names no readable file: $top/missing.key"

if [ "$failures" != 0 ]; then
    echo "release signature: $failures checks failed"
    exit 1
fi
echo "release signature: every check passed"
