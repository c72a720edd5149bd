@echo off
rem Converts every AVI and MPEG video in a folder for a phone screen 176
rem pixels wide. trelvik says how tall each picture becomes once cropped and
rem scaled to 176 pixels wide; ffmpeg then crops and scales it to exactly that
rem size.
rem
rem Usage: convert-for-phone.bat [OPTION...] INPUT_DIR OUTPUT_DIR
rem
rem   --letterbox  pad the picture with black, above and below alike, to
rem                exactly 176x144 (for phones that show only that size)
rem   --h263       H.263 video instead of MPEG-4, for phones that play nothing
rem                else; H.263 takes only 176x144, so this implies --letterbox
rem   --dry-run    run trelvik on every file and say what would be made, but
rem                convert nothing and make no file or folder; the exit code
rem                is the one a real run would have, as far as trelvik can tell
rem   -ctX -cbY -clZ -crN
rem                crop the top, bottom, left or right edge, passed to trelvik
rem                as they are (see trelvik.txt); ffmpeg crops by the amounts
rem                that trelvik reports it used.
rem
rem Every INPUT_DIR\NAME.avi, .mpg, .mpeg or .vob becomes OUTPUT_DIR\NAME.3gp,
rem replacing a file of that name from an earlier run. trelvik.exe and
rem ffmpeg.exe are taken from the PATH.
rem
rem A file is converted only when trelvik recognised it as AVI or MPEG and
rem completed its run with a height above 0; for any other file the size that
rem trelvik prints means nothing. A file that cannot be converted does not
rem stop the others: all of them are listed at the end, each with the reason
rem and trelvik's last line. Exit code: 0 when every file was converted, 1
rem when some were not, 2 when the arguments or the tools are wrong.
rem
rem File names are passed in variables and always quoted, never as CALL
rem arguments (which would double ^ and expand % again), and trelvik's lines
rem are printed only as FOR variables, so any name that Windows allows is
rem safe.
setlocal EnableExtensions DisableDelayedExpansion
set "ME=%~nx0"

rem The video, for phones that play MPEG-4 Visual (ISO/IEC 14496-2) Simple
rem Profile up to level 3: most phones that play MPEG-4 video at all, those
rem whose data sheets say "MPEG-4 SP" with CIF or 384 kbit/s. Level 3
rem allows 384 kbit/s with a buffer of 640 kbit, and 176x144 at 15 frames a
rem second is well within its picture size and rate; the file declares level
rem 3, so a strict decoder takes it. The encoder aims at 256 kbit/s and is
rem held to 300 kbit/s with a 400-kbit buffer: its rate control overshoots
rem its own limit on the busiest pictures (by about 40 kbit/s on moving fine
rem patterns), so the margin keeps the level's 384 kbit/s. For a phone
rem limited to level 0 or 1 (64 kbit/s), use "-c:v mpeg4 -b:v 48k -maxrate
rem 56k -bufsize 100k -level 1 -r 15", or --h263.
set "MPEG4_OPTIONS=-c:v mpeg4 -b:v 256k -maxrate 300k -bufsize 400k -level 3 -r 15"
rem H.263 baseline (ITU-T H.263 profile 0, level 10: 176x144, 64 kbit/s, 15
rem frames a second), which every 3GPP phone plays. The encoder is held well
rem below the level's rate for the same reason; on the busiest pictures even
rem its coarsest quantizer gives more than 64 kbit/s at 15 frames a second,
rem and "-r 7.5" halves that.
set "H263_OPTIONS=-c:v h263 -b:v 40k -maxrate 48k -bufsize 64k -r 15"
rem The sound: mono AAC. A phone that plays only H.263 may want AMR-NB
rem instead: "-c:a libopencore_amrnb -b:a 12.2k -ar 8000 -ac 1", with an
rem ffmpeg.exe built with that encoder.
set "AUDIO_OPTIONS=-c:a aac -b:a 48k -ar 22050 -ac 1"

rem The options. Crop options are passed on in the order given: trelvik takes
rem the last one for each edge.
set "LETTERBOX="
set "H263="
set "DRY_RUN="
set "CROPS="
:next_option
set "ARG=%~1"
if not defined ARG goto options_done
if not "%ARG:~0,1%"=="-" goto options_done
if "%ARG%"=="--" (
  shift
  goto options_done
)
if "%ARG%"=="--letterbox" (
  set "LETTERBOX=1"
  goto option_done
)
if "%ARG%"=="--h263" (
  set "H263=1"
  set "LETTERBOX=1"
  goto option_done
)
if "%ARG%"=="--dry-run" (
  set "DRY_RUN=1"
  goto option_done
)
set "OPTION=%ARG:~0,3%"
if "%OPTION%"=="-ct" goto crop_option
if "%OPTION%"=="-cb" goto crop_option
if "%OPTION%"=="-cl" goto crop_option
if "%OPTION%"=="-cr" goto crop_option
goto usage
:crop_option
set CROPS=%CROPS% %1
:option_done
shift
goto next_option
:options_done
if "%~2"=="" goto usage
if not "%~3"=="" goto usage

set "IN_DIR=%~f1"
set "OUT_DIR=%~f2"
if not exist "%IN_DIR%\" (
  >&2 echo %ME%: no such folder: "%IN_DIR%"
  exit /b 2
)
call :need trelvik.exe
if errorlevel 1 exit /b 2
call :need ffmpeg.exe
if errorlevel 1 exit /b 2
if not defined DRY_RUN (
  if not exist "%OUT_DIR%\" mkdir "%OUT_DIR%"
  if not exist "%OUT_DIR%\" exit /b 2
)
if defined H263 (
  set "VIDEO_OPTIONS=%H263_OPTIONS%"
) else (
  set "VIDEO_OPTIONS=%MPEG4_OPTIONS%"
)

rem A folder for trelvik's output, the list of failures, and one empty marker
rem file for each output name written, so that two inputs that differ only in
rem their extension cannot overwrite each other. Runs started in the same
rem second draw the same random numbers, so a name counts as ours only once
rem our MKDIR has made it.
set /a TRIES=0
:pick_work
set /a TRIES+=1
if %TRIES% gtr 100 (
  >&2 echo %ME%: cannot make a folder in "%TEMP%"
  exit /b 2
)
set "WORK=%TEMP%\convert-for-phone-%RANDOM%%RANDOM%"
mkdir "%WORK%" 2>nul
if errorlevel 1 goto pick_work
mkdir "%WORK%\made"
set "LOG=%WORK%\trelvik.log"
set "FAILED=%WORK%\failed.txt"
set /a FOUND=0, CONVERTED=0

rem From inside the folder, so that the patterns need no quotes.
pushd "%IN_DIR%"
for %%F in (*.avi *.mpg *.mpeg *.vob) do (
  set "INPUT=%%~fF"
  set "NAME=%%~nxF"
  set "STEM=%%~nF"
  call :convert
)
popd

echo.
if %FOUND%==0 (
  echo No AVI or MPEG files in "%IN_DIR%".
  rd /s /q "%WORK%"
  exit /b 0
)
if defined DRY_RUN (
  echo Would convert %CONVERTED% of %FOUND% files to "%OUT_DIR%".
  if exist "%FAILED%" echo Would not convert:
) else (
  echo Converted %CONVERTED% of %FOUND% files to "%OUT_DIR%".
  if exist "%FAILED%" echo Not converted:
)
if not exist "%FAILED%" (
  rd /s /q "%WORK%"
  exit /b 0
)
type "%FAILED%"
rd /s /q "%WORK%"
exit /b 1

:usage
>&2 echo usage: %ME% [--letterbox] [--h263] [--dry-run] [-ctX] [-cbY] [-clZ] [-crN] INPUT_DIR OUTPUT_DIR
exit /b 2


rem convert: converts the video INPUT (NAME; STEM without its extension), or
rem lists it as not converted.
:convert
set /a FOUND+=1
echo === "%NAME%"
trelvik "%INPUT%" %CROPS% >"%LOG%"
set "HEIGHT=%ERRORLEVEL%"
type "%LOG%"

rem The exit code is the height only after a completed run on a file that
rem trelvik recognised: it cannot tell a height of 0 or 100 from a failure,
rem and for a file of another kind it reads a size from bytes that hold none.
rem A height of 0 cannot be scaled to. LAST_LINE is trelvik's last line, and
rem KIND says which of trelvik's lines it is. The lines are read through TYPE:
rem a zero byte ends the report line of a run-time error, and some versions of
rem cmd stop reading a file at one. Only the first two words of a line are
rem compared, as FOR variables: no line of trelvik's has a quote or a special
rem character there, so no text of trelvik's is ever parsed as commands.
set "LAST_LINE="
set "SIZE="
set "NUMBER="
for /f "usebackq delims=" %%L in (`type "%LOG%"`) do set "LAST_LINE=%%L"
set "KIND="
set "UNKNOWN_FORMAT="
for /f "usebackq tokens=1-4" %%A in (`type "%LOG%"`) do (
  set "KIND=other"
  if "%%A %%B"=="Calculated vertical" (
    set "KIND=size"
    set "SIZE=%%D"
  )
  if "%%A %%B"=="Runtime error" (
    set "KIND=stop"
    set "NUMBER=%%C"
  )
  if "%%A %%B"=="Error opening" set "KIND=open"
  if "%%A %%B"=="Error reading" set "KIND=data"
  if "%%A %%B"=="File format" if "%%C"=="is" set "UNKNOWN_FORMAT=1"
)
if defined UNKNOWN_FORMAT (
  set "REASON=not an AVI file or an MPEG program stream"
  goto trelvik_failed
)
if "%KIND%"=="open" (
  set "REASON=cannot be opened"
  goto trelvik_failed
)
if "%KIND%"=="data" (
  set "REASON=no frame size in the file header"
  goto trelvik_failed
)
if "%KIND%"=="stop" goto stopped
if not "%KIND%"=="size" goto incomplete
if not "%SIZE%"=="%HEIGHT%" goto incomplete
if "%HEIGHT%"=="0" (
  set "REASON=the picture is 0 pixels tall at 176 wide"
  goto trelvik_failed
)

rem Crop by what trelvik used, so that its number syntax needs no second
rem reading here: "Cropping: Top=T Bottom=B Left=L Right=R".
for /f "usebackq tokens=1,3,5,7,9 delims== " %%A in ("%LOG%") do (
  if "%%A"=="Cropping:" (
    set "TOP=%%B"
    set "BOTTOM=%%C"
    set "LEFT=%%D"
    set "RIGHT=%%E"
  )
)

if exist "%WORK%\made\%STEM%" (
  set "REASON="%STEM%.3gp" was already made from another file"
  call :fail
  goto :eof
)
set "OUTPUT=%OUT_DIR%\%STEM%.3gp"
set "FILTERS=crop=iw-%LEFT%-%RIGHT%:ih-%TOP%-%BOTTOM%:%LEFT%:%TOP%,scale=176:%HEIGHT%,setsar=1"
set "PICTURE=176x%HEIGHT%"
if not defined LETTERBOX goto filters_done
rem Centred: the heights are multiples of 4, so both bands are even, as the
rem chroma of 4:2:0 video needs.
set /a BAND=(144 - HEIGHT) / 2
set "FILTERS=%FILTERS%,pad=176:144:0:%BAND%:black"
set "PICTURE=176x144, the picture 176x%HEIGHT% letterboxed"
:filters_done
if defined DRY_RUN (
  type nul >"%WORK%\made\%STEM%"
  set /a CONVERTED+=1
  goto dry_run_line
)
rem file: keeps ffmpeg from taking a name for a protocol or an option.
ffmpeg -nostdin -hide_banner -loglevel error -y -i "file:%INPUT%" -map 0:v:0 -map 0:a:0? -sn -dn -vf "%FILTERS%" %VIDEO_OPTIONS% %AUDIO_OPTIONS% "file:%OUTPUT%"
rem Not IF ERRORLEVEL 1: a crash gives a negative exit code.
set "STATUS=%ERRORLEVEL%"
if not "%STATUS%"=="0" (
  if exist "%OUTPUT%" del "%OUTPUT%"
  set "REASON=ffmpeg failed (exit code %STATUS%)"
  call :fail
  goto :eof
)
type nul >"%WORK%\made\%STEM%"
set /a CONVERTED+=1
echo --^> "%OUTPUT%" (%PICTURE%)
goto :eof

:dry_run_line
echo would make "%OUTPUT%" (%PICTURE%)
goto :eof

rem "Runtime error NNN at XXXXXXXX": what the error number means.
:stopped
if "%NUMBER%"=="100" (
  set "REASON=the file ends too early"
) else if "%NUMBER%"=="200" (
  set "REASON=the crops take the whole picture"
) else if "%NUMBER%"=="207" (
  set "REASON=the crops take the whole picture"
) else (
  set "REASON=trelvik could not read the file (system error %NUMBER%)"
)
goto trelvik_failed

:incomplete
set "REASON=trelvik did not complete (exit code %HEIGHT%)"
rem Falls through.

rem trelvik_failed: lists NAME as not converted, for REASON, with trelvik's
rem last line. The line is printed only as a FOR variable, which cmd never
rem parses, from the output of SET.
:trelvik_failed
if not defined LAST_LINE set "LAST_LINE=no output"
for /f "tokens=1* delims==" %%A in ('set LAST_LINE') do >&2 echo %ME%: "%NAME%" not converted: %REASON% (trelvik: %%B)
for /f "tokens=1* delims==" %%A in ('set LAST_LINE') do >>"%FAILED%" echo   "%NAME%": %REASON% (trelvik: %%B)
goto :eof


rem fail: lists NAME as not converted, for REASON.
:fail
>&2 echo %ME%: "%NAME%" not converted: %REASON%
>>"%FAILED%" echo   "%NAME%": %REASON%
goto :eof


rem need PROGRAM: fails, saying so, when PROGRAM is not on the PATH.
:need
if not "%~$PATH:1"=="" exit /b 0
>&2 echo %ME%: %1 is not on the PATH
exit /b 1
