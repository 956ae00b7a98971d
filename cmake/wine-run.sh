#!/bin/sh
# Runs a Windows test program under Wine, in the prefix and on the display the test session set up.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
