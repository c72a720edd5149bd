@echo off
rem Converts every AVI and MPEG video in a folder for a phone screen 176
rem pixels wide, keeping the shape of the picture. trelvik says how tall each
rem picture becomes once cropped and scaled to 176 pixels wide; ffprobe tells
rem the shape of its pixels, and ffmpeg crops, scales and converts it.
rem
rem Usage: convert-for-phone.bat [OPTION...] INPUT_DIR OUTPUT_DIR
rem
rem   --letterbox  pad the picture with black, above and below alike, to
rem                exactly 176x144 (for phones that show only that size)
rem   --h263       H.263 video instead of MPEG-4, for phones that play nothing
rem                else; H.263 takes only 176x144, so this implies
rem                --letterbox; the sound is AMR-NB when ffmpeg.exe has that
rem                encoder
rem   --dry-run    run trelvik and ffprobe on every file and say what would be
rem                made, but convert nothing and make no file or folder; this
rem                needs ffprobe.exe (from the same FFmpeg download as
rem                ffmpeg.exe) but not ffmpeg.exe itself; the exit code is the
rem                one a real run would have, as far as trelvik and ffprobe
rem                can tell
rem   --force      convert again files whose output is up to date
rem   --recursive  convert the subfolders too, mirrored under OUTPUT_DIR
rem   --autocrop   find each file's black bars and crop them off: ffmpeg's
rem                cropdetect on frames at ten points spread over the file,
rem                keeping the smallest crop seen at each edge (so that a
rem                dark scene cannot cut into the picture); passed to trelvik
rem                ahead of the crop options, which so win on any edge they
rem                crop
rem   --verbose    show on the screen too what goes to the log
rem   -ctX -cbY -clZ -crN
rem                crop the top, bottom, left or right edge, passed to trelvik
rem                in the order given (see trelvik.txt): any argument that
rem                starts with -c goes to trelvik, which takes or refuses it;
rem                ffmpeg crops by the amounts that trelvik reports it used.
rem
rem Every INPUT_DIR\NAME.avi, .mpg, .mpeg or .vob becomes OUTPUT_DIR\NAME.3gp.
rem A DVD's VIDEO_TS folder (given as INPUT_DIR, or met with --recursive)
rem becomes one TITLE_NN.3gp for each title set: its VTS_NN_1.VOB to
rem VTS_NN_9.VOB joined; the menus are left out. trelvik.exe, ffprobe.exe and
rem ffmpeg.exe are taken from beside this file, else from the PATH, never
rem from the folders being converted.
rem
rem Each output is made under a lock, a folder of its name in the hidden
rem folder .convert-for-phone-locks beside it, which names the run that holds
rem it: runs at once, on one machine or on several that share the folders,
rem convert each file once, and a file under way in another run is listed as
rem such. A run that ended without letting go of a lock (a crash, a closed
rem window) cannot keep it: Windows lets go of it for the run. ffmpeg writes
rem into a new folder in the lock, and its file is renamed to NAME.3gp only
rem once ffmpeg succeeded and ffprobe reads it back: the size asked for and
rem what it was made from and with, which the file records; only over a
rem regular file or nothing, an output name taken by a folder or a link
rem being refused. So a failure or a full disk never leaves a NAME.3gp
rem behind, nothing is written through a link, and a NAME.3gp made from the
rem same source (its size and time) with the same options, which reads
rem whole, is up to date: a run after an interrupted one goes on where that
rem one stopped. Ctrl-C or Ctrl-Break stops ffmpeg; the lock is then
rem removed, the summary printed, and the exit code is 130 (when cmd asks
rem "Terminate batch job (Y/N)?", N lets that happen; after Y the lock is
rem left, and the next run takes it over and removes it).
rem
rem The screen gives each file's number and name and one line on what became
rem of it. OUTPUT_DIR\convert-for-phone.log gets more, appended run after
rem run under a header with the date, the options and the tools' versions:
rem each command run, trelvik's lines, ffprobe's and ffmpeg's messages, the
rem result and the summary. A dry run writes no log.
rem
rem A file is converted only when trelvik recognised it as AVI or MPEG,
rem completed its run and read the frame size that ffprobe finds in the
rem video stream (before Windows 10 version 1903, trelvik opens no name with
rem characters outside this Windows's code page); trelvik's height is for
rem square pixels, so the picture is scaled by the pixel shape that ffprobe
rem reports, and a picture narrower than 176:144 is fitted into 176x144
rem between black bands at its sides. A file that
rem cannot be converted does not stop the others: all of them are listed at
rem the end, each with the reason and the line of trelvik's that gave it. Exit
rem code: 0 when every file was converted or up to date, 1 when some were not,
rem 2 when the arguments, the tools or the input folder are wrong, 130 after
rem an interrupt.
rem
rem No name is ever parsed as commands: names are held in variables and
rem expanded only between double quotes (which no Windows name can hold),
rem never passed as CALL arguments (which would expand % again and double
rem ^), and the tools are run by their full paths. trelvik's lines are read
rem by their place in its output; the one that names the file is not read.
setlocal EnableExtensions DisableDelayedExpansion
set "ME=%~nx0"
set "HERE=%~dp0"
rem Started by a quoted name through the PATH ("convert-for-phone" ...), cmd
rem takes %0 for a name in the current folder: the file is then looked up
rem on the PATH, so that the tools beside it are its own.
if not exist "%~f0" for %%N in ("%~n0.cmd" "%~n0.bat") do if not "%%~$PATH:N"=="" set "HERE=%%~dp$PATH:N"
rem The exit code of a program that Windows ended at Ctrl-C or Ctrl-Break
rem (STATUS_CONTROL_C_EXIT, 0xC000013A): Windows gives the keys to every
rem program in the console, trelvik and ffprobe included.
set "CTRL_C=-1073741510"
rem Started from Explorer (a double-click, or a folder dropped on it), cmd
rem runs cmd /c ""PATH\convert-for-phone.bat" ARGUMENTS" and closes the
rem window when the batch file ends: the window then waits for a key at the
rem end. Its quotes are made question marks (which no name can hold) as it
rem is read, so that all of it stays between the quotes of SET and IF, and
rem no character of it is cmd's.
set "FROM_EXPLORER="
set "CMD_LINE="
if defined CMDCMDLINE set "CMD_LINE=%CMDCMDLINE:"=?%"
if defined CMD_LINE if not "%CMD_LINE:/c ??=%"=="%CMD_LINE%" set "FROM_EXPLORER=1"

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
rem 56k -bufsize 100k -level 1", or --h263. The 15 frames a second are taken
rem by the filter fps (FRAME_RATE) ahead of the encoder: ffmpeg's output
rem option -r 15 leaves the picture up to 130 ms behind the sound.
set "MPEG4_OPTIONS=-c:v mpeg4 -b:v 256k -maxrate 300k -bufsize 400k -level 3"
rem H.263 baseline (ITU-T H.263 profile 0, level 10: 176x144, 64 kbit/s, 15
rem frames a second), which every 3GPP phone plays. The encoder is held well
rem below the level's rate for the same reason; on the busiest pictures even
rem its coarsest quantizer gives more than 64 kbit/s at 15 frames a second,
rem and 7.5 frames a second (FRAME_RATE) halves that.
set "H263_OPTIONS=-c:v h263 -b:v 40k -maxrate 48k -bufsize 64k"
rem The frames a second of every output.
set "FRAME_RATE=15"
rem The sound: mono AAC; with --h263, AMR-NB at 12.2 kbit/s, the one codec
rem that every phone which plays only H.263 has, when ffmpeg.exe can make it.
set "AAC_OPTIONS=-c:a aac -b:a 48k -ar 22050 -ac 1"
set "AMR_OPTIONS=-c:a libopencore_amrnb -b:a 12.2k -ar 8000 -ac 1"
rem What an output records of how it was made, ahead of its filters, options
rem and source; a file that records anything else is made again.
set "RECORD_PREFIX=convert-for-phone 3"

rem The options, before the folders. Each crop option is kept between double
rem quotes, in the order given; trelvik takes them off.
set "LETTERBOX="
set "H263="
set "DRY_RUN="
set "FORCE="
set "RECURSIVE="
set "AUTOCROP="
set "VERBOSE="
set "CROPS="
rem The options as given, for the log.
set "OPTIONS_GIVEN="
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
  goto option_given
)
if "%ARG%"=="--h263" (
  set "H263=1"
  set "LETTERBOX=1"
  goto option_given
)
if "%ARG%"=="--verbose" (
  set "VERBOSE=1"
  goto option_given
)
if "%ARG%"=="--dry-run" (
  set "DRY_RUN=1"
  goto option_given
)
if "%ARG%"=="--force" (
  set "FORCE=1"
  goto option_given
)
if "%ARG%"=="--recursive" (
  set "RECURSIVE=1"
  goto option_given
)
if "%ARG%"=="--autocrop" (
  set "AUTOCROP=1"
  goto option_given
)
rem Any argument that starts with -c is a crop option, for trelvik to take
rem or refuse.
if "%ARG:~0,2%"=="-c" goto crop_option
goto usage
:crop_option
set CROPS=%CROPS% "%ARG%"
:option_given
set OPTIONS_GIVEN=%OPTIONS_GIVEN% "%ARG%"
:option_done
shift
goto next_option
:options_done
if defined FROM_EXPLORER goto dropped
if "%~2"=="" goto usage
if not "%~3"=="" goto usage

rem The folders without a trailing backslash, a drive's root as "D:", which
rem is given one back wherever cmd would take "D:" alone for the folder it
rem last used on that drive (PUSHD, FOR /R).
set "IN_DIR=%~f1"
set "OUT_DIR=%~f2"
:folders_given
if "%IN_DIR:~-1%"=="\" set "IN_DIR=%IN_DIR:~0,-1%"
if "%OUT_DIR:~-1%"=="\" set "OUT_DIR=%OUT_DIR:~0,-1%"
rem Wine's cmd finds no drive's root as "D:\", but finds "D:\*".
if not exist "%IN_DIR%\" if not exist "%IN_DIR%\*" (
  set "MESSAGE=no such folder:"
  set "SHOWN=%IN_DIR%"
  goto fail_at_start
)
rem Some versions of cmd leave ERRORLEVEL alone when PUSHD succeeds, and
rem Wine's does not set || by it: (call ) clears ERRORLEVEL first.
(call )
pushd "%IN_DIR%\" 2>nul
if errorlevel 1 (
  set "MESSAGE=cannot read the folder"
  set "SHOWN=%IN_DIR%"
  goto fail_at_start
)
popd
rem Not CALL ... ||: Wine's cmd does not set it from EXIT /B.
call :find_tool TRELVIK trelvik.exe
if errorlevel 1 goto fail_at_start
call :find_tool FFPROBE ffprobe.exe
if errorlevel 1 goto fail_at_start
call :find_tool FFMPEG ffmpeg.exe
if errorlevel 1 if not defined DRY_RUN goto fail_at_start
if errorlevel 1 if defined AUTOCROP goto fail_at_start
if not defined DRY_RUN (
  if not exist "%OUT_DIR%\" if not exist "%OUT_DIR%\*" mkdir "%OUT_DIR%" 2>nul
  if not exist "%OUT_DIR%\" if not exist "%OUT_DIR%\*" (
    set "MESSAGE=cannot make the folder"
    set "SHOWN=%OUT_DIR%"
    goto fail_at_start
  )
)
rem The log, appended to; a dry run makes no file, so it has none. Only a
rem plain file is written to, never a folder or through a link (by their
rem attributes, d and l: IF EXIST "NAME\" holds for a file under Wine).
set "LOGFILE="
if defined DRY_RUN goto log_chosen
set "LOGFILE=%OUT_DIR%\convert-for-phone.log"
set "CHECKED=%LOGFILE%"
call :attributes_of
if "%ATTRIBUTES:~0,1%"=="d" goto log_not_plain
if "%ATTRIBUTES:~8,1%"=="l" goto log_not_plain
set "FROM=nul"
call :to_log
if not defined APPENDED (
  set "MESSAGE=cannot write the log"
  set "SHOWN=%LOGFILE%"
  goto fail_at_start
)
goto log_chosen
:log_not_plain
set "MESSAGE=the log is not a plain file:"
set "SHOWN=%LOGFILE%"
goto fail_at_start
:log_chosen

rem A folder for trelvik's and ffprobe's output and what became of each
rem input. Runs started in the same second draw the same random numbers, so a
rem name counts as ours only once our MKDIR has made it.
set /a TRIES=0
:pick_work
set /a TRIES+=1
if %TRIES% gtr 100 (
  set "MESSAGE=cannot make a folder in"
  set "SHOWN=%TEMP%"
  goto fail_at_start
)
set "WORK=%TEMP%\convert-for-phone-%RANDOM%%RANDOM%"
mkdir "%WORK%" 2>nul
if errorlevel 1 goto pick_work
mkdir "%WORK%\claims"
set "LOG=%WORK%\trelvik.log"
set "PROBE=%WORK%\probe.txt"
set "FAILED=%WORK%\failed.txt"
set "INDEX_FILE=%WORK%\index.txt"
set "STOP_FILE=%WORK%\interrupted"
rem What goes to the log for the input under way, and the line that says
rem what became of it.
set "DETAIL=%WORK%\detail.txt"
set "RESULT=%WORK%\result.txt"

set "VIDEO_OPTIONS=%MPEG4_OPTIONS%"
set "AUDIO_OPTIONS=%AAC_OPTIONS%"
if not defined H263 goto sound_chosen
set "VIDEO_OPTIONS=%H263_OPTIONS%"
set "AMR="
if defined FFMPEG (
  "%FFMPEG%" -hide_banner -encoders >"%WORK%\encoders.txt" 2>nul
  for /f "usebackq tokens=2" %%E in ("%WORK%\encoders.txt") do if "%%E"=="libopencore_amrnb" set "AMR=1"
)
if defined AMR (
  set "AUDIO_OPTIONS=%AMR_OPTIONS%"
) else (
  echo This ffmpeg has no AMR-NB encoder ^(libopencore_amrnb^): the sound will be AAC.
)
:sound_chosen

rem The crops that trelvik takes from the options, read from its run on a
rem file of its own: an AVI header, all of it text, that gives a frame size
rem of 16705x16705. The crops of a file that trelvik does not read are these.
>"%WORK%\crops.avi" echo RIFF0000AVI LIST000000000000000000000000000000000000000000000000AAAAAAAA
set /a TRIES=0
:start_reference
set /a TRIES+=1
"%TRELVIK%" "%WORK%\crops.avi" %CROPS% >"%LOG%"
if "%ERRORLEVEL%"=="9009" if %TRIES% lss 3 goto start_reference
if "%ERRORLEVEL%"=="%CTRL_C%" (
  echo Interrupted before the first file.
  set "STATUS=130"
  goto finish
)
set "REF_CROPS="
for /f "usebackq tokens=1,3,5,7,9 delims== " %%A in (`type "%LOG%"`) do (
  if "%%A"=="Cropping:" set /a REF_TOP=%%B, REF_BOTTOM=%%C, REF_LEFT=%%D, REF_RIGHT=%%E
  if "%%A"=="Cropping:" set "REF_CROPS=1"
)
if defined REF_CROPS goto crops_known
setlocal EnableDelayedExpansion
>&2 echo !ME!: trelvik does not say which crops it takes from: !CROPS!
endlocal
set "STATUS=2"
goto finish
:crops_known

rem The header of this run's part of the log, which a dry run has only on
rem the screen with --verbose.
type nul >"%DETAIL%"
if defined DRY_RUN if not defined VERBOSE goto header_done
>>"%DETAIL%" echo.
for %%M in ("%ME%") do >>"%DETAIL%" echo == %%~M, %DATE% %TIME%
>>"%DETAIL%" echo options:%OPTIONS_GIVEN% "%IN_DIR%" "%OUT_DIR%"
>>"%DETAIL%" echo trelvik: "%TRELVIK%"
if defined FFPROBE "%FFPROBE%" -version >"%WORK%\version.txt" 2>nul
if defined FFPROBE for /f "usebackq delims=" %%V in ("%WORK%\version.txt") do (
  >>"%DETAIL%" echo ffprobe: "%FFPROBE%", %%V
  goto ffprobe_told
)
:ffprobe_told
if defined FFMPEG "%FFMPEG%" -version >"%WORK%\version.txt" 2>nul
if defined FFMPEG for /f "usebackq delims=" %%V in ("%WORK%\version.txt") do (
  >>"%DETAIL%" echo ffmpeg: "%FFMPEG%", %%V
  goto ffmpeg_told
)
:ffmpeg_told
>>"%DETAIL%" echo.
call :flush_detail
:header_done

rem Two walks of the same folders: one to count the inputs, one to convert
rem them, so that each is numbered [i/N] as it starts.
set "MODE=count"
>"%INDEX_FILE%" echo 0
call :walk_top
set /p TOTAL=<"%INDEX_FILE%"
set "MODE=run"
>"%INDEX_FILE%" echo 0
call :walk_top

rem The summary, for the screen and the log.
call :summary >"%RESULT%"
type "%RESULT%"
set "FROM=%RESULT%"
call :to_log
if defined LOGFILE if not "%TOTAL%"=="0" echo Each step of each file is in "%LOGFILE%".
goto finish

:summary
set /a CONVERTED=0, CURRENT=0, REFUSED=0
if exist "%WORK%\converted.txt" for /f "usebackq" %%L in ("%WORK%\converted.txt") do set /a CONVERTED+=1
if exist "%WORK%\current.txt" for /f "usebackq" %%L in ("%WORK%\current.txt") do set /a CURRENT+=1
if exist "%WORK%\refused.txt" for /f "usebackq" %%L in ("%WORK%\refused.txt") do set /a REFUSED+=1
echo.
if %TOTAL%==0 goto no_inputs
rem What the inputs are counted as: DVD titles as titles.
set /a TITLES=0
if exist "%WORK%\titles.txt" for /f "usebackq" %%L in ("%WORK%\titles.txt") do set /a TITLES+=1
set "NOUN=files"
if not %TITLES%==0 set "NOUN=files and titles"
if %TITLES%==%TOTAL% set "NOUN=titles"
if %TOTAL%==1 set "NOUN=%NOUN:~0,-1%"
if defined DRY_RUN (
  echo Would convert %CONVERTED% of %TOTAL% %NOUN% to "%OUT_DIR%".
) else (
  echo Converted %CONVERTED% of %TOTAL% %NOUN% to "%OUT_DIR%".
)
if not %CURRENT%==0 echo Up to date already: %CURRENT% of %TOTAL% %NOUN%.
set "STATUS=0"
set /a UNTRIED=TOTAL-CONVERTED-CURRENT-REFUSED
if exist "%STOP_FILE%" echo Interrupted: %UNTRIED% of %TOTAL% %NOUN% not tried.
if exist "%FAILED%" (
  set "STATUS=1"
  if defined DRY_RUN (echo Would not convert:) else echo Not converted:
  type "%FAILED%"
)
if exist "%STOP_FILE%" set "STATUS=130"
goto :eof

rem No input: with videos in a subfolder (a DVD's VIDEO_TS one level down
rem included), the hint of --recursive.
:no_inputs
set "BELOW="
if not defined RECURSIVE for /r "%IN_DIR%\" %%F in (*.avi *.mpg *.mpeg *.vob) do set "BELOW=1"
if defined BELOW (
  echo No AVI or MPEG files in "%IN_DIR%", but its subfolders hold some: use --recursive.
) else (
  echo No AVI or MPEG files in "%IN_DIR%".
)
set "STATUS=0"
goto :eof

:finish
rd /s /q "%WORK%"
if defined FROM_EXPLORER pause
exit /b %STATUS%

rem dropped: from Explorer, one folder dropped on the batch file is
rem INPUT_DIR, and its videos go into the folder phone inside it.
:dropped
if "%~1"=="" goto usage
if not "%~2"=="" goto drop_one
if not exist "%~f1\" goto drop_one
set "IN_DIR=%~f1"
set "OUT_DIR=%~f1\phone"
if "%IN_DIR:~-1%"=="\" set "OUT_DIR=%~f1phone"
goto folders_given
:drop_one
echo Drop one folder of videos on this file: its videos go into the folder
echo phone inside it. For other folders, files or options, run it in a
echo console (see README.txt).
set "STATUS=2"
pause
exit /b %STATUS%

:usage
for %%M in ("%ME%") do >&2 echo usage: %%~M [--letterbox] [--h263] [--dry-run] [--force] [--recursive] [--autocrop] [--verbose] [-ctX] [-cbY] [-clZ] [-crN] [--] INPUT_DIR OUTPUT_DIR
if defined FROM_EXPLORER goto drop_one
exit /b 2

rem fail_at_start: says MESSAGE and SHOWN (a folder) and ends with exit code
rem 2.
:fail_at_start
rem Through ! rather than a FOR variable, which would take a %M in the folder's
rem name for its own.
setlocal EnableDelayedExpansion
>&2 echo !ME!: !MESSAGE! "!SHOWN!"
endlocal
if defined FROM_EXPLORER pause
exit /b 2


rem find_tool VARIABLE PROGRAM: sets VARIABLE to the full path of PROGRAM
rem beside this file, else on the PATH, or says that it is missing.
:find_tool
set "%1="
if exist "%HERE%%2" (
  set "%1=%HERE%%2"
  exit /b 0
)
for %%T in (%2) do set "%1=%%~$PATH:T"
if not defined %1 goto tool_missing
exit /b 0
:tool_missing
set "MESSAGE=%2 is neither beside this file nor on the PATH:"
set "SHOWN=%HERE%"
exit /b 1


rem walk_top: walks INPUT_DIR.
:walk_top
set "WALK_DIR=%IN_DIR%"
set "WALK_REL="
call :walk
goto :eof

rem walk: visits each input in WALK_DIR (its path under INPUT_DIR is
rem WALK_REL, empty or ending in \), and with --recursive its subfolders.
rem What it sets ends with it; what it finds is kept in files in WORK.
rem Only the top folder is entered with PUSHD, the subfolders with CD by
rem their names: PUSHD maps a drive letter for a path on a network share
rem (\\SERVER\SHARE), one more for each level it is nested, and the letters
rem run out some twenty levels down.
:walk
setlocal
(call )
pushd "%WALK_DIR%\" 2>nul
if errorlevel 1 (
  set "KIND=cannot read the folder"
  set "NAME="
  call :visit
  endlocal
  goto :eof
)
call :walk_here
popd
endlocal
goto :eof

rem walk_here: the work of WALK for the current folder, which is WALK_DIR.
:walk_here
for %%D in ("%WALK_DIR%\.") do set "FOLDER_NAME=%%~nxD"
rem Not IF ... ( FOR ... ): Wine's cmd leaves the rest of the block out when
rem the FOR finds nothing.
if /i not "%FOLDER_NAME%"=="VIDEO_TS" goto walk_files
for %%F in (VTS_??_1.VOB) do (
  set "NAME=%%~nxF"
  set "KIND=title"
  call :visit
)
for %%D in (0 1 2 3 4 5 6 7 8 9) do for %%E in (0 1 2 3 4 5 6 7 8 9) do (
  if exist "VTS_%%D%%E_?.VOB" call :lone_parts %%D%%E
)
goto :eof
:walk_files
rem The patterns match short names too: VISIT checks the extension.
for %%F in (*.avi *.mpg *.mpeg *.vob) do (
  set "NAME=%%~nxF"
  set "FILE_ATTRIBUTES=%%~aF---------"
  set "STAMP_SIZE=%%~zF"
  set "STAMP_TIME=%%~tF"
  set "KIND=file"
  call :visit_shown
)
rem Windows' FOR passes over files with the hidden or system attribute (and
rem Wine's counts a name that starts with a dot as hidden): DIR lists them,
rem by their names in the console's code page.
dir /b /a:h-d *.avi *.mpg *.mpeg *.vob >"%WORK%\hidden.txt" 2>nul
dir /b /a:s-h-d *.avi *.mpg *.mpeg *.vob >>"%WORK%\hidden.txt" 2>nul
for /f "usebackq delims=" %%F in ("%WORK%\hidden.txt") do (
  set "NAME=%%F"
  call :visit_hidden
)
if not defined RECURSIVE (
  for /d %%D in (*.avi *.mpg *.mpeg *.vob) do (
    set "NAME=%%~nxD"
    set "KIND=a folder, not a file"
    call :visit
  )
)
rem A link or junction to a folder (attribute l) is not followed: it could
rem lead back into what is walked, for ever.
if defined RECURSIVE (
  for /d %%D in (*) do (
    set "SUB=%%~nxD"
    set "SUB_ATTRIBUTES=%%~aD---------"
    call :walk_sub
  )
)
goto :eof

rem visit_shown: visits the file NAME that FOR listed, unless it is hidden or
rem a system file (FILE_ATTRIBUTES), which DIR lists.
:visit_shown
if "%FILE_ATTRIBUTES:~3,1%"=="h" goto :eof
if "%FILE_ATTRIBUTES:~4,1%"=="s" goto :eof
call :visit
goto :eof

rem visit_hidden: visits the hidden or system file that DIR listed as NAME,
rem when that name is the file's own (it is one of the same attributes);
rem else lists it, by the name DIR gave, as one that cannot be converted.
:visit_hidden
set "FILE_ATTRIBUTES="
for %%F in ("%NAME%") do (
  set "FILE_ATTRIBUTES=%%~aF---------"
  set "STAMP_SIZE=%%~zF"
  set "STAMP_TIME=%%~tF"
)
set "KIND=file"
if "%FILE_ATTRIBUTES:~3,1%"=="h" goto hidden_named
if "%FILE_ATTRIBUTES:~4,1%"=="s" goto hidden_named
call :video_name
if not defined VIDEO goto :eof
set "KIND=a hidden or system file whose name this code page cannot show: clear its attributes (attrib -h -s) or rename it"
:hidden_named
call :visit
goto :eof

rem video_name: VIDEO when NAME has a video's extension. The patterns of
rem FOR and DIR match short names too (x.mpga is X~1.MPG).
:video_name
set "VIDEO="
for %%F in ("%NAME%") do set "EXT=%%~xF"
if /i "%EXT%"==".avi" set "VIDEO=1"
if /i "%EXT%"==".mpg" set "VIDEO=1"
if /i "%EXT%"==".mpeg" set "VIDEO=1"
if /i "%EXT%"==".vob" set "VIDEO=1"
goto :eof

rem lone_parts NN: lists title set NN, by its first VOB found, when it has
rem parts but not the first.
:lone_parts
if exist "VTS_%1_1.VOB" goto :eof
set "NAME="
for %%P in (9 8 7 6 5 4 3 2) do if exist "VTS_%1_%%P.VOB" set "NAME=VTS_%1_%%P.VOB"
if not defined NAME goto :eof
set "KIND=part of title set %1, whose first part VTS_%1_1.VOB is missing"
call :visit
goto :eof

:walk_sub
if "%SUB_ATTRIBUTES:~8,1%"=="l" goto :eof
setlocal
set "WALK_DIR=%WALK_DIR%\%SUB%"
set "WALK_REL=%WALK_REL%%SUB%\"
(call )
cd "%SUB%" 2>nul
if errorlevel 1 (
  set "KIND=cannot read the folder"
  set "NAME="
  call :visit
  endlocal
  goto :eof
)
call :walk_here
cd ..
endlocal
goto :eof


rem visit: counts the input NAME in WALK_DIR, or on the second walk converts
rem it, or lists it as not converted when KIND is a reason.
:visit
if exist "%STOP_FILE%" goto :eof
if not "%KIND%"=="file" goto visit_counted
call :video_name
if not defined VIDEO goto :eof
:visit_counted
set /p INDEX=<"%INDEX_FILE%"
set /a INDEX+=1
>"%INDEX_FILE%" echo %INDEX%
if "%MODE%"=="count" (
  if "%KIND%"=="title" >>"%WORK%\titles.txt" echo 1
  goto :eof
)

set "REL=%WALK_REL%%NAME%"
if not defined NAME set "REL=%WALK_REL%"
rem Not IF ... ELSE around FOR: Wine's cmd misreads it.
for %%F in ("%NAME%") do set "OUTPUT_NAME=%%~nF.3gp"
if "%KIND%"=="title" (
  set "NUMBER=%NAME:~4,2%"
  set "REL=%WALK_REL%title %NAME:~4,2% (VTS_%NAME:~4,2%_*.VOB)"
  set "OUTPUT_NAME=TITLE_%NAME:~4,2%.3gp"
)
echo [%INDEX%/%TOTAL%] "%REL%"
>"%RESULT%" echo [%INDEX%/%TOTAL%] "%REL%"
set "FROM=%RESULT%"
call :to_log
type nul >"%DETAIL%"
if not "%KIND%"=="file" if not "%KIND%"=="title" (
  set "REASON=%KIND%"
  goto refuse
)

rem The first input to make an output name has it: two inputs that differ
rem only in their extension must not overwrite each other.
set "CLAIM=%WORK%\claims\%WALK_REL%%OUTPUT_NAME%"
if not exist "%WORK%\claims\%WALK_REL%" mkdir "%WORK%\claims\%WALK_REL%"
if exist "%CLAIM%" (
  set /p CLAIMER=<"%CLAIM%"
  goto claimed
)
>"%CLAIM%" echo "%REL%"

set "INPUT=%WALK_DIR%\%NAME%"
rem cmd gives 9009 when it could not start a program at all, which none of
rem the tools gives itself: Wine's cmd does so now and then, and so may
rem Windows while a virus scanner holds a fresh copy. Each tool is asked up
rem to three times.
set "BARS="
set "STOPPED="
if defined AUTOCROP call :find_black_bars
if defined STOPPED goto tool_interrupted
set /a TRIES=0
:start_trelvik
set /a TRIES+=1
"%TRELVIK%" "%INPUT%" %BARS% %CROPS% >"%LOG%"
set "HEIGHT=%ERRORLEVEL%"
if "%HEIGHT%"=="9009" if %TRIES% lss 3 goto start_trelvik
if "%HEIGHT%"=="%CTRL_C%" goto tool_interrupted
>>"%DETAIL%" echo ^> "%TRELVIK%" "%INPUT%" %BARS% %CROPS%
type "%LOG%" >>"%DETAIL%"

rem trelvik's lines by their place, counting only those that are not empty
rem (FOR /F passes over empty ones): 1 the banner, 2 the line that names
rem the file or "Error opening file!", 3 the format or a stop, 4 the
rem resolution, "Error reading the file data!" or a stop, 5 the cropping, 6
rem the raw size or a stop, 7 the calculated size. The line that names the
rem file is only cut and compared: the name is not parsed again. A zero byte
rem ends the report line of a stop, and some versions of cmd stop reading a
rem file at one: the lines are read through TYPE.
for %%N in (1 2 3 4 5 6 7 8) do set "L%%N="
set "LAST="
set "BANNER_SEEN="
set /a LINE=0
for /f "usebackq delims=" %%L in (`type "%LOG%"`) do (
  set "TEXT=%%L"
  call :trelvik_line
)
rem The exit code is the height only after a completed run on a file that
rem trelvik recognised: it cannot tell a height of 0 or 100 from a failure,
rem and for a file of another kind it reads a size from bytes that hold none.
set "UNKNOWN=File format is not recognized! Parsing as AVI..."
if %HEIGHT% lss 0 (
  set "REASON=trelvik crashed (exit code %HEIGHT%)"
  goto trelvik_refused
)
if "%L2%"=="Error opening file!" goto not_opened
rem A file that trelvik does not recognise (or is too short for it to tell)
rem is sized by ffprobe, with the crops trelvik takes from the options.
set "SIZED_BY=trelvik"
if "%L3%"=="%UNKNOWN%" goto sized_by_ffprobe
if "%LINE%"=="3" if "%L3:~0,18%"=="Runtime error 100 " goto sized_by_ffprobe
if "%LAST%"=="Error reading the file data!" goto no_size
if "%LAST:~0,14%"=="Runtime error " goto no_size
if not "%LINE%"=="7" goto incomplete
if not "%L7%"=="Calculated vertical size: %HEIGHT%" goto incomplete
if not "%L3%"=="File format recognized as: AVI" if not "%L3%"=="File format recognized as: MPG" goto incomplete
if not "%L4:~0,18%"=="Video resolution: " goto incomplete
if not "%L5:~0,10%"=="Cropping: " goto incomplete
if "%HEIGHT%"=="0" (
  set "REASON=the picture is 0 pixels tall at 176 wide"
  goto trelvik_refused
)
rem "Video resolution: WxH" and "Cropping: Top=T Bottom=B Left=L Right=R":
rem ffmpeg crops by what trelvik used, so that its number syntax needs no
rem second reading here.
for /f "tokens=1,2 delims=x" %%A in ("%L4:~18%") do (
  set /a WIDTH=%%A, FRAME_HEIGHT=%%B
)
for /f "tokens=3,5,7,9 delims== " %%A in ("%L5%") do (
  set /a TOP=%%A, BOTTOM=%%B, LEFT=%%C, RIGHT=%%D
)

goto name_source
:sized_by_ffprobe
set "SIZED_BY=ffprobe"
set "TRELVIK_SAID=%L3%"
set /a TOP=REF_TOP, BOTTOM=REF_BOTTOM, LEFT=REF_LEFT, RIGHT=REF_RIGHT
rem The black bars found differ from file to file.
if defined BARS call :bars_as_trelvik_takes_them
set "L5=Cropping: Top=%TOP% Bottom=%BOTTOM% Left=%LEFT% Right=%RIGHT%"
set "LAST=%L5%"

rem ffmpeg and ffprobe read from this folder: a title set is its VOBs
rem joined, whose names hold no | or colon.
:name_source
set "URL=file:%NAME%"
set "STAMP="
if "%KIND%"=="title" goto title_named
call :add_stamp
goto source_named
:title_named
set "URL=concat:"
for %%P in (1 2 3 4 5 6 7 8 9) do call :title_part %%P
set "URL=%URL:~0,-1%"
:source_named

rem What the video stream holds, by ffprobe: trelvik's frame size must be
rem its own, and the pixels may be other than square.
set /a TRIES=0
:start_ffprobe
set /a TRIES+=1
"%FFPROBE%" -v error -select_streams v:0 -show_entries stream=codec_name,width,height,sample_aspect_ratio,field_order:format=duration -of default=noprint_wrappers=1 "%URL%" >"%PROBE%" 2>&1
if "%ERRORLEVEL%"=="9009" if %TRIES% lss 3 goto start_ffprobe
set "PROBE_STATUS=%ERRORLEVEL%"
>>"%DETAIL%" echo ^> cd /d "%WALK_DIR%"
>>"%DETAIL%" echo ^> "%FFPROBE%" -v error -select_streams v:0 -show_entries stream=codec_name,width,height,sample_aspect_ratio,field_order:format=duration -of default=noprint_wrappers=1 "%URL%"
type "%PROBE%" >>"%DETAIL%"
if "%PROBE_STATUS%"=="%CTRL_C%" goto tool_interrupted
if %PROBE_STATUS% lss 0 (
  set "REASON=ffprobe crashed (exit code %PROBE_STATUS%)"
  set "LAST="
  goto refuse
)
if not "%PROBE_STATUS%"=="0" (
  set "REASON=ffprobe cannot read it"
  set "LAST="
  if "%SIZED_BY%"=="ffprobe" goto not_a_video
  goto refuse
)
set "STREAM_WIDTH="
set "STREAM_HEIGHT="
set "ASPECT="
set "FIELD_ORDER="
set "CODEC="
for /f "usebackq tokens=1* delims==" %%A in ("%PROBE%") do (
  if "%%A"=="width" set "STREAM_WIDTH=%%B"
  if "%%A"=="height" set "STREAM_HEIGHT=%%B"
  if "%%A"=="sample_aspect_ratio" set "ASPECT=%%B"
  if "%%A"=="field_order" set "FIELD_ORDER=%%B"
  if "%%A"=="codec_name" set "CODEC=%%B"
)
if not defined STREAM_WIDTH (
  set "REASON=ffprobe finds no video stream in it"
  set "LAST="
  if "%SIZED_BY%"=="ffprobe" goto not_a_video
  goto refuse
)
if not "%SIZED_BY%"=="ffprobe" goto check_frame_size
set /a WIDTH=STREAM_WIDTH, FRAME_HEIGHT=STREAM_HEIGHT
>>"%DETAIL%" echo trelvik does not read this container ^(%TRELVIK_SAID%^): ffprobe sized it, %WIDTH%x%FRAME_HEIGHT%.
goto frame_sized
:not_a_video
rem ffprobe's own message names the file, which cmd must not read as a
rem command: it is not quoted.
set "REASON=not a video file"
set "LAST=%TRELVIK_SAID%; ffprobe: no video stream"
goto trelvik_refused
:check_frame_size
if not "%STREAM_WIDTH%x%STREAM_HEIGHT%"=="%WIDTH%x%FRAME_HEIGHT%" (
  set "REASON=trelvik read the frame size %WIDTH%x%FRAME_HEIGHT%, but the video stream is %STREAM_WIDTH%x%STREAM_HEIGHT%"
  set "LAST=%L4%"
  goto trelvik_refused
)
:frame_sized
set /a CROP_WIDTH=WIDTH-LEFT-RIGHT, CROP_HEIGHT=FRAME_HEIGHT-TOP-BOTTOM
if %CROP_WIDTH% leq 0 goto crops_too_large
if %CROP_HEIGHT% leq 0 goto crops_too_large
set "ASPECT_X=1"
set "ASPECT_Y=1"
if "%ASPECT%"=="N/A" set "ASPECT=1:1"
for /f "tokens=1,2 delims=:" %%A in ("%ASPECT%") do (
  set /a ASPECT_X=%%A, ASPECT_Y=%%B 2>nul
)
if %ASPECT_X% leq 0 set /a ASPECT_X=1, ASPECT_Y=1
if %ASPECT_Y% leq 0 set /a ASPECT_X=1, ASPECT_Y=1
rem cmd counts in 32 bits: a pixel shape of large numbers is brought within
rem a thousand, a change of at most a tenth of a percent.
:shrink_aspect
if %ASPECT_X% gtr 1000 goto halve_aspect
if %ASPECT_Y% gtr 1000 goto halve_aspect
goto aspect_ready
:halve_aspect
set /a ASPECT_X/=2, ASPECT_Y/=2
if %ASPECT_X%==0 set "ASPECT_X=1"
if %ASPECT_Y%==0 set "ASPECT_Y=1"
goto shrink_aspect
:aspect_ready

rem The picture's size at 176 wide, square pixels: trelvik's height when the
rem pixels are square, else the same arithmetic on the displayed shape. A
rem shape narrower than 176:144 is fitted to 144 tall instead.
call :nearest4 SCALE_HEIGHT 176*CROP_HEIGHT*ASPECT_Y CROP_WIDTH*ASPECT_X
if %SCALE_HEIGHT% gtr 144 goto narrow
set "SCALE_WIDTH=176"
if "%SIZED_BY%"=="trelvik" if %ASPECT_X%==%ASPECT_Y% set "SCALE_HEIGHT=%HEIGHT%"
if %SCALE_HEIGHT%==0 (
  set "REASON=the picture is 0 pixels tall at 176 wide"
  goto trelvik_refused
)
goto scaled
:narrow
set "SCALE_HEIGHT=144"
call :nearest4 SCALE_WIDTH 144*CROP_WIDTH*ASPECT_X CROP_HEIGHT*ASPECT_Y
if %SCALE_WIDTH%==0 (
  set "REASON=the picture is 0 pixels wide at 144 tall"
  goto trelvik_refused
)
:scaled
if not "%SIZED_BY%"=="trelvik" goto pixels_told
if %ASPECT_X%==%ASPECT_Y% goto pixels_told
if %SCALE_HEIGHT%==%HEIGHT% goto pixels_told
set "WIDER=wider"
if %ASPECT_X% lss %ASPECT_Y% set "WIDER=narrower"
>>"%DETAIL%" echo The pixels are not square but %WIDER% than tall (%ASPECT_X%:%ASPECT_Y%), so the picture is %SCALE_WIDTH%x%SCALE_HEIGHT%; trelvik's 176x%HEIGHT% is for square pixels.
:pixels_told
rem An interlaced picture is made a frame of each field, each at its own
rem moment (50 or 60 a second), so that fps then takes whole moments
rem instead of two fields blended; a progressive one is left alone. The
rem order is the one ffprobe reports, by the field shown first (tb and bt:
rem coded in one order, shown in the other). DV is always interlaced,
rem bottom field first, though ffprobe does not say so.
if "%CODEC%"=="dvvideo" if "%FIELD_ORDER%"=="unknown" set "FIELD_ORDER=bb"
if "%CODEC%"=="dvvideo" if not defined FIELD_ORDER set "FIELD_ORDER=bb"
set "DEINTERLACE="
if "%FIELD_ORDER%"=="tt" set "DEINTERLACE=bwdif=mode=send_field:parity=tff:deint=all,"
if "%FIELD_ORDER%"=="bt" set "DEINTERLACE=bwdif=mode=send_field:parity=tff:deint=all,"
if "%FIELD_ORDER%"=="bb" set "DEINTERLACE=bwdif=mode=send_field:parity=bff:deint=all,"
if "%FIELD_ORDER%"=="tb" set "DEINTERLACE=bwdif=mode=send_field:parity=bff:deint=all,"
set "FILTERS=%DEINTERLACE%fps=%FRAME_RATE%,crop=iw-%LEFT%-%RIGHT%:ih-%TOP%-%BOTTOM%:%LEFT%:%TOP%,scale=%SCALE_WIDTH%:%SCALE_HEIGHT%,setsar=1"
call :shape_name
set "PICTURE=%SCALE_WIDTH%x%SCALE_HEIGHT%, %SHAPE% picture"
set "OUT_HEIGHT=%SCALE_HEIGHT%"
rem Centred: both sizes are multiples of 4, so every band is even, as the
rem chroma of 4:2:0 video needs.
if %SCALE_WIDTH% lss 176 (
  set /a "BAND=(176-SCALE_WIDTH)/2"
  set "OUT_HEIGHT=144"
  goto pillarbox
)
if not defined LETTERBOX goto framed
if %SCALE_HEIGHT% geq 144 goto framed
set /a "BAND=(144-SCALE_HEIGHT)/2"
set "FILTERS=%FILTERS%,pad=176:144:0:%BAND%:black"
set "PICTURE=176x144, %SHAPE% picture %SCALE_WIDTH%x%SCALE_HEIGHT% letterboxed"
set "OUT_HEIGHT=144"
goto framed
:pillarbox
set "FILTERS=%FILTERS%,pad=176:144:%BAND%:0:black"
set "PICTURE=176x144, %SHAPE% picture %SCALE_WIDTH%x%SCALE_HEIGHT% between black bands at its sides"
:framed
if "%SIZED_BY%"=="ffprobe" set "PICTURE=%PICTURE% (trelvik does not read this container: ffprobe sized it)"
set "RECORD=%RECORD_PREFIX%; %FILTERS%; %VIDEO_OPTIONS%; %AUDIO_OPTIONS%; source%STAMP%"

set "OUTPUT=%OUT_DIR%\%WALK_REL%%OUTPUT_NAME%"
call :output_name_free
if defined REASON goto refuse
call :output_current
if defined STOPPED goto tool_interrupted
if defined CURRENT goto is_current
if not defined DRY_RUN goto make_output
>"%RESULT%" echo would make "%WALK_REL%%OUTPUT_NAME%"  %PICTURE%
>>"%WORK%\converted.txt" echo 1
goto file_done
:is_current
call :note_current
goto file_done
:make_output

if not exist "%OUT_DIR%\%WALK_REL%" mkdir "%OUT_DIR%\%WALK_REL%" 2>nul
rem The output is made under its lock: a folder of its name in the hidden
rem folder .convert-for-phone-locks beside it, which only one run can make
rem (MKDIR makes it or fails, on a shared folder too) and in which that run
rem holds its file owner open from the moment it takes the lock until it
rem lets go. cmd opens a file that it writes for no one else to write, so
rem while a run holds owner another's open of it fails; once the run is
rem gone, however it ended, Windows has closed the file (the server, on a
rem shared folder), and the lock is taken over.
set "LOCKS=%OUT_DIR%\%WALK_REL%.convert-for-phone-locks"
set "LOCK=%LOCKS%\%OUTPUT_NAME%"
set /a LOCK_TRIES=0
:take_lock
set /a LOCK_TRIES+=1
if %LOCK_TRIES% gtr 3 (
  set "REASON=cannot make the lock %LOCK%"
  goto refuse
)
if not exist "%LOCKS%\" (
  mkdir "%LOCKS%" 2>nul
  attrib +h "%LOCKS%" >nul 2>&1
)
set "CHECKED=%LOCKS%"
call :attributes_of
if "%ATTRIBUTES:~8,1%"=="l" goto lock_linked
mkdir "%LOCK%" 2>nul
if not errorlevel 1 goto lock_made
set "CHECKED=%LOCK%"
call :attributes_of
if "%ATTRIBUTES:~8,1%"=="l" goto lock_linked
rem The run that made it opens its owner a moment later.
if not exist "%LOCK%\owner" ping -n 2 127.0.0.1 >nul
if not exist "%LOCK%\" goto take_lock
if not exist "%LOCK%\owner" goto lock_abandoned
set "HELD="
call :probe_lock 2>nul >>"%LOCK%\owner"
if defined HELD goto lock_abandoned
set "OWNER="
call :read_owner 2>nul
set "REASON=another run is converting it"
if defined OWNER set "REASON=%REASON% (%OWNER%)"
goto refuse
rem Renamed first: of two runs that take it over, one renames it.
:lock_abandoned
set "CLEARED=%LOCKS%\gone-%RANDOM%%RANDOM%"
move "%LOCK%" "%CLEARED%" >nul 2>&1
if errorlevel 1 goto take_lock
call :clear_lock
goto take_lock
:lock_made
set "HELD="
call :convert_locked 2>nul >"%LOCK%\owner"
if not defined HELD (
  set "REASON=cannot open the lock's file %LOCK%\owner"
  goto refuse
)
set "CLEARED=%LOCK%"
call :clear_lock
rd "%LOCKS%" 2>nul
goto file_done
:lock_linked
set "REASON=its lock %CHECKED% is a link"
goto refuse

rem convert_locked: makes OUTPUT under its lock, and says so in HELD. Its
rem standard output is the lock's file owner, which names this run.
:convert_locked
set "HELD=1"
set "PRIVATE="
echo %USERNAME% on %COMPUTERNAME%
rem Another run may have made it since it was looked at.
call :output_current
if defined STOPPED goto locked_interrupted
if defined CURRENT goto locked_current
set /a TRIES=0
rem ffmpeg writes into a folder of this run's own in the lock, new, with a
rem short name: no link planted in the output folder is written, renamed
rem or deleted through.
:pick_private
set /a TRIES+=1
set "PRIVATE=%LOCK%\%RANDOM%%RANDOM%"
mkdir "%PRIVATE%" 2>nul
if not errorlevel 1 goto private_made
if %TRIES% lss 100 goto pick_private
set "REASON=cannot make a folder in %LOCK%"
goto locked_refused
:private_made
set "PARTIAL=%PRIVATE%\part.3gp"
set /a TRIES=0
:start_ffmpeg
set /a TRIES+=1
if not %TRIES%==1 goto ffmpeg_shown
>>"%DETAIL%" echo ^> "%FFMPEG%" -nostdin -hide_banner -loglevel error -y -i "%URL%" -map 0:v:0 -map 0:a:0? -sn -dn -vf "%FILTERS%" %VIDEO_OPTIONS% %AUDIO_OPTIONS% -metadata:s:v:0 "handler_name=%RECORD%" -movflags +faststart -f 3gp "file:%PARTIAL%"
:ffmpeg_shown
"%FFMPEG%" -nostdin -hide_banner -loglevel error -y -i "%URL%" -map 0:v:0 -map 0:a:0? -sn -dn -vf "%FILTERS%" %VIDEO_OPTIONS% %AUDIO_OPTIONS% -metadata:s:v:0 "handler_name=%RECORD%" -movflags +faststart -f 3gp "file:%PARTIAL%" 2>"%WORK%\ffmpeg-said.txt"
rem ffmpeg's messages go to a file: after Ctrl-C, which Windows gives ffmpeg
rem too, it says what it could not finish, and the summary says what is on
rem the disk. Not IF ERRORLEVEL 1: a crash gives a negative exit code.
rem ffmpeg ends with 255 when Ctrl-C or Ctrl-Break stopped it, with 123 when
rem more than three presses did, and Windows ends it with 0xC000013A when
rem it could not stop in time.
set "STATUS=%ERRORLEVEL%"
if "%STATUS%"=="9009" if %TRIES% lss 3 goto start_ffmpeg
type "%WORK%\ffmpeg-said.txt" >>"%DETAIL%"
if "%STATUS%"=="255" goto locked_interrupted
if "%STATUS%"=="123" goto locked_interrupted
if "%STATUS%"=="%CTRL_C%" goto locked_interrupted
if %STATUS% lss 0 (
  set "REASON=ffmpeg crashed (exit code %STATUS%)"
  goto locked_refused
)
if not "%STATUS%"=="0" (
  set "REASON=ffmpeg failed (exit code %STATUS%)"
  goto locked_refused
)
rem ffmpeg can end with 0 though it could not finish the file (a full disk
rem when it writes the index): the file must read back as what was asked.
set /a TRIES=0
:start_made_probe
set /a TRIES+=1
"%FFPROBE%" -v error -select_streams v:0 -show_entries stream=width,height:stream_tags=handler_name -of default=noprint_wrappers=1 "file:%PARTIAL%" >"%PROBE%" 2>&1
if "%ERRORLEVEL%"=="9009" if %TRIES% lss 3 goto start_made_probe
if "%ERRORLEVEL%"=="%CTRL_C%" goto locked_interrupted
set "MADE=0"
for /f "usebackq tokens=1* delims==" %%A in ("%PROBE%") do (
  if "%%A"=="width" if "%%B"=="176" set /a MADE+=1
  if "%%A"=="height" if "%%B"=="%OUT_HEIGHT%" set /a MADE+=1
  if "%%A"=="TAG:handler_name" if "%%B"=="%RECORD%" set /a MADE+=1
)
if not "%MADE%"=="3" (
  set "REASON=ffmpeg did not finish the file"
  goto locked_refused
)
rem Renamed only over a regular file or nothing: MOVE /Y puts a file into
rem a folder of the output's name.
call :output_name_free
if defined REASON (
  goto locked_refused
)
move /y "%PARTIAL%" "%OUTPUT%" >nul 2>&1
if errorlevel 1 (
  set "REASON=cannot rename the finished file"
  goto locked_refused
)
rd /s /q "%PRIVATE%" 2>nul
>"%RESULT%" echo --^> "%WALK_REL%%OUTPUT_NAME%"  %PICTURE%
>>"%WORK%\converted.txt" echo 1
goto :eof
:locked_refused
if defined PRIVATE rd /s /q "%PRIVATE%" 2>nul
call :note_refusal
goto :eof
:locked_current
call :note_current
goto :eof
:locked_interrupted
if defined PRIVATE rd /s /q "%PRIVATE%" 2>nul
call :note_interrupted
goto :eof

rem probe_lock: run with the lock's owner file opened for appending, which
rem fails while a run holds it; says in HELD that it ran. Writes nothing.
:probe_lock
set "HELD=1"
goto :eof

rem clear_lock: removes the lock folder CLEARED and what a run leaves in it:
rem its owner file and the folders ffmpeg wrote part.3gp in. Only those
rem files are deleted, by name, and not where they are links (attribute l),
rem never with RD /S: DEL and RD /S under Wine delete what a link to a file
rem points to. A folder that still holds something else is left.
:clear_lock
if not exist "%CLEARED%\" goto :eof
rem Wildcards in quotes list nothing under Wine: from inside the folder.
pushd "%CLEARED%"
for /d %%D in (*) do (
  set "CLEARED_SUB=%%D"
  set "CLEARED_ATTRIBUTES=%%~aD---------"
  call :clear_private
)
set "DELETED=owner"
call :delete_file
popd
rd "%CLEARED%" 2>nul
goto :eof
:clear_private
if "%CLEARED_ATTRIBUTES:~8,1%"=="l" goto :eof
pushd "%CLEARED_SUB%"
set "DELETED=part.3gp"
call :delete_file
popd
rd "%CLEARED_SUB%" 2>nul
goto :eof

rem delete_file: deletes the file DELETED, unless it is a link or a folder.
:delete_file
if not exist "%DELETED%" goto :eof
set "CHECKED=%DELETED%"
call :attributes_of
if "%ATTRIBUTES:~0,1%"=="d" goto :eof
if "%ATTRIBUTES:~8,1%"=="l" goto :eof
del /q "%DELETED%" >nul 2>&1
goto :eof

rem read_owner: OWNER, the run named in the lock's owner file, if any.
:read_owner
for /f "usebackq delims=" %%O in ("%LOCK%\owner") do set "OWNER=%%O"
goto :eof

rem attributes_of: ATTRIBUTES, those of CHECKED as FOR gives them (d at 0
rem for a folder, h at 3, s at 4, l at 8 for a link or junction), nine
rem dashes when there is nothing of that name.
:attributes_of
set "ATTRIBUTES="
for %%O in ("%CHECKED%") do set "ATTRIBUTES=%%~aO"
set "ATTRIBUTES=%ATTRIBUTES%---------"
goto :eof

rem output_current: CURRENT when OUTPUT, with --force never, records this
rem source and these options and all of its packets read: a file cut short
rem keeps its index and record at the front, and ffprobe says "partial
rem file" for what is missing. STOPPED when Ctrl-C ended ffprobe.
:output_current
set "CURRENT="
set "STOPPED="
if defined FORCE goto :eof
if not exist "%OUTPUT%" goto :eof
set /a TRIES=0
:start_record_probe
set /a TRIES+=1
"%FFPROBE%" -v error -count_packets -select_streams v:0 -show_entries stream_tags=handler_name -of default=noprint_wrappers=1 "file:%OUTPUT%" >"%PROBE%" 2>&1
if "%ERRORLEVEL%"=="9009" if %TRIES% lss 3 goto start_record_probe
if "%ERRORLEVEL%"=="%CTRL_C%" set "STOPPED=1"
set "CUT="
for /f "usebackq tokens=1* delims==" %%A in ("%PROBE%") do (
  if "%%A"=="TAG:handler_name" if "%%B"=="%RECORD%" set "CURRENT=1"
  if not "%%A"=="TAG:handler_name" set "CUT=1"
)
if defined CUT set "CURRENT="
goto :eof

:not_opened
rem Before Windows 10 version 1903, trelvik gets names in this Windows's
rem code page, and opens none whose characters it lacks (rather than a
rem look-alike's): such a name comes back changed from a file written in
rem the console's code page too.
set "REASON=cannot be opened"
call :listed_name
if defined NAME_CHANGED set "REASON=trelvik cannot open it by this name; names with characters outside this Windows's code page cannot be measured before Windows 10 version 1903"
goto trelvik_refused

:crops_too_large
set "REASON=the crops are larger than the picture"
set "LAST=%L5%"
goto trelvik_refused

:no_size
if "%LAST%"=="Error reading the file data!" (
  set "REASON=no frame size in the file header"
  goto trelvik_refused
)
rem "Runtime error NNN at XXXXXXXX", the number right-aligned.
for /f "tokens=3" %%N in ("%LAST%") do set "NUMBER=%%N"
set "REASON=trelvik could not read the file (system error %NUMBER%)"
if "%NUMBER%"=="100" set "REASON=the file ends too early"
if "%NUMBER%"=="200" set "REASON=the crops take the whole picture"
if "%NUMBER%"=="207" set "REASON=the crops take the whole picture"
goto trelvik_refused

:incomplete
set "REASON=trelvik did not complete (exit code %HEIGHT%)"
rem Falls through.

rem trelvik_refused: lists REL as not converted, for REASON, quoting
rem trelvik's LAST line (which never names the file).
:trelvik_refused
if not defined LAST set "LAST=no output"
set "REASON=%REASON% (trelvik: %LAST%)"
goto refuse

rem refuse: lists REL as not converted, for REASON.
:refuse
call :note_refusal
goto file_done

rem note_refusal: notes REL as not converted, for REASON.
:note_refusal
call :listed_name
>>"%FAILED%" echo   %LISTED%: %REASON%
>"%RESULT%" echo refused: %REASON%
>>"%WORK%\refused.txt" echo 1
goto :eof

rem listed_name: LISTED, REL as the list at the end gives it. cmd writes a
rem file in the console's code page, and a name with characters outside it
rem comes back with look-alikes (a for an a with a macron) that may be
rem another file's name: such a name is marked as what it is, and
rem NAME_CHANGED set.
:listed_name
set "NAME_CHANGED="
rem Quotes in a name that comes back are look-alikes too, and are left out.
>"%WORK%\name.txt" echo "%REL%"
set "NAME_BACK="
set /p NAME_BACK=<"%WORK%\name.txt"
set LISTED="%REL%"
if not defined NAME_BACK goto :eof
set "NAME_BACK=%NAME_BACK:"=%"
if "%NAME_BACK%"=="%REL%" goto :eof
set LISTED=a file whose name this code page can only show as "%NAME_BACK%"
set "NAME_CHANGED=1"
goto :eof

rem tool_interrupted: the tool under way was ended by Ctrl-C or Ctrl-Break,
rem which Windows gives every program in the console: the run stops there,
rem as after ffmpeg's, whether or not cmd's "Terminate batch job (Y/N)?"
rem was answered N.
:tool_interrupted
call :note_interrupted
goto file_done

rem note_interrupted: notes the file under way as not made, and the run as
rem stopped.
:note_interrupted
type nul >"%STOP_FILE%"
set "REASON=interrupted, nothing made"
call :note_refusal
>"%RESULT%" echo interrupted, nothing made
goto :eof

rem note_current: notes the output as up to date.
:note_current
>"%RESULT%" echo up to date: "%WALK_REL%%OUTPUT_NAME%"
>>"%WORK%\current.txt" echo 1
goto :eof

:claimed
set REASON="%OUTPUT_NAME%" is already the output of %CLAIMER%
goto refuse

rem output_name_free: REASON, when the output name is taken by a folder, a
rem link or anything else that is not a regular file (attributes d and l:
rem IF EXIST "NAME\" holds for a file under Wine); else no REASON.
:output_name_free
set "REASON="
set "LAST="
set "CHECKED=%OUTPUT%"
call :attributes_of
rem The name is set between its own double quotes, outside a block, so that
rem no character of it is read as cmd's.
if not "%ATTRIBUTES:~8,1%"=="l" goto output_not_link
set REASON=its output name "%OUTPUT_NAME%" is taken by a link
goto :eof
:output_not_link
if not "%ATTRIBUTES:~0,1%"=="d" goto :eof
set REASON=its output name "%OUTPUT_NAME%" is taken by a folder
goto :eof

rem file_done: ends the input under way: what went to the log for it, then
rem the line that says what became of it, on the screen and in the log.
:file_done
call :flush_detail
type "%RESULT%"
set "FROM=%RESULT%"
call :to_log
goto :eof

rem to_log: appends the file FROM to the log, and says so in APPENDED. cmd
rem opens a file that it writes for one writer at a time, and another run
rem at once may be appending to the same log: tried again until it is free,
rem for ten seconds at most.
:to_log
set "APPENDED="
if not defined LOGFILE goto :eof
set /a LOG_TRIES=0
:append_to_log
set /a LOG_TRIES+=1
call :type_from 2>nul >>"%LOGFILE%"
if defined APPENDED goto :eof
if %LOG_TRIES% geq 20 goto :eof
if %LOG_TRIES% geq 10 ping -n 2 127.0.0.1 >nul
goto append_to_log
:type_from
set "APPENDED=1"
type "%FROM%"
goto :eof

rem flush_detail: what DETAIL holds, to the log and with --verbose to the
rem screen; DETAIL is then emptied.
:flush_detail
if defined VERBOSE type "%DETAIL%"
set "FROM=%DETAIL%"
call :to_log
type nul >"%DETAIL%"
goto :eof


rem trelvik_line: keeps trelvik's non-empty line TEXT by its place, counted
rem from its banner line, but for the line that names the file, which is
rem not read. FOR /F runs TYPE in a cmd of its own, and an AutoRun command
rem of cmd's may print lines ahead of trelvik's.
:trelvik_line
if defined BANNER_SEEN goto banner_seen
if not "%TEXT%"=="Created for the video conversion script for Motorola phones" goto :eof
set "BANNER_SEEN=1"
:banner_seen
set /a LINE+=1
if "%TEXT:~0,12%"=="Opened file " goto :eof
set "L%LINE%=%TEXT%"
set "LAST=%TEXT%"
goto :eof

rem title_part N: adds VOB N of the current title set, if there is one.
:title_part
set "PART=VTS_%NUMBER%_%1.VOB"
if not exist "%PART%" goto :eof
set "URL=%URL%%PART%|"
for %%P in ("%PART%") do (
  set "STAMP_SIZE=%%~zP"
  set "STAMP_TIME=%%~tP"
)
call :add_stamp
goto :eof

rem add_stamp: adds a source file's STAMP_SIZE and STAMP_TIME to STAMP, which
rem the output records. The time is as cmd gives it, in the user's format,
rem which may hold words of any language (Korean Windows writes PM in
rem Hangul) that come back from ffprobe in another code page: only the
rem numbers in it are kept, so that the record holds only ASCII.
:add_stamp
for %%N in (1 2 3 4 5 6 7) do set "STAMP_%%N="
for /f "tokens=1-7 delims=/-.:, " %%A in ("%STAMP_TIME%") do (
  set "STAMP_1=%%A"
  set "STAMP_2=%%B"
  set "STAMP_3=%%C"
  set "STAMP_4=%%D"
  set "STAMP_5=%%E"
  set "STAMP_6=%%F"
  set "STAMP_7=%%G"
)
rem A part that is not all digits gives FOR /F something between them.
for /f "delims=0123456789" %%X in ("%STAMP_1%") do set "STAMP_1="
for /f "delims=0123456789" %%X in ("%STAMP_2%") do set "STAMP_2="
for /f "delims=0123456789" %%X in ("%STAMP_3%") do set "STAMP_3="
for /f "delims=0123456789" %%X in ("%STAMP_4%") do set "STAMP_4="
for /f "delims=0123456789" %%X in ("%STAMP_5%") do set "STAMP_5="
for /f "delims=0123456789" %%X in ("%STAMP_6%") do set "STAMP_6="
for /f "delims=0123456789" %%X in ("%STAMP_7%") do set "STAMP_7="
set "STAMP=%STAMP% %STAMP_SIZE% %STAMP_1%.%STAMP_2%.%STAMP_3%.%STAMP_4%.%STAMP_5%.%STAMP_6%.%STAMP_7%"
goto :eof

rem find_black_bars: the crop options, in BARS, that take off the black
rem bars of INPUT (named URL from its folder): ffmpeg's cropdetect on a few
rem frames at each of ten points spread over its duration, keeping at each
rem edge the smallest crop seen, so that a dark scene, where the bars seem
rem wider, cannot cut into the picture. A point whose frames are all black
rem says nothing; none is no crop. STOPPED when Ctrl-C ended a tool.
:find_black_bars
set "DURATION="
set "BARS_WIDTH="
set "BARS_HEIGHT="
"%FFPROBE%" -v error -select_streams v:0 -show_entries stream=width,height:format=duration -of default=noprint_wrappers=1 "file:%NAME%" >"%PROBE%" 2>nul
if "%ERRORLEVEL%"=="%CTRL_C%" set "STOPPED=1"
for /f "usebackq tokens=1* delims==" %%A in ("%PROBE%") do (
  if "%%A"=="duration" set "DURATION=%%B"
  if "%%A"=="width" set "BARS_WIDTH=%%B"
  if "%%A"=="height" set "BARS_HEIGHT=%%B"
)
if not defined DURATION goto :eof
if not defined BARS_WIDTH goto :eof
rem The duration in milliseconds, from ffprobe's seconds with six decimals.
for /f "tokens=1,2 delims=." %%A in ("%DURATION%") do (
  set "SECONDS=%%A"
  set "FRACTION=%%B000"
)
set /a DURATION_MS=SECONDS*1000+1%FRACTION:~0,3%-1000 2>nul
set "BARS_SEEN="
for %%K in (1 3 5 7 9 11 13 15 17 19) do call :bars_at %%K
if not defined BARS_SEEN goto :eof
set "BARS=-ct%BARS_TOP% -cb%BARS_BOTTOM% -cl%BARS_LEFT% -cr%BARS_RIGHT%"
>>"%DETAIL%" echo Black bars found: %BARS%
goto :eof

rem bars_at K: cropdetect at K twentieths of the duration; its crop, when it
rem saw a picture, lowers the crops of BARS_TOP ... BARS_RIGHT.
:bars_at
set /a AT_MS=DURATION_MS/20*%1, AT_SECONDS=AT_MS/1000, AT_FRACTION=1000+AT_MS%%1000
if defined STOPPED goto :eof
"%FFMPEG%" -nostdin -hide_banner -nostats -ss %AT_SECONDS%.%AT_FRACTION:~1% -i "file:%NAME%" -frames:v 4 -an -sn -dn -vf cropdetect=round=2 -f null - 2>"%WORK%\bars.txt"
set "BARS_STATUS=%ERRORLEVEL%"
if "%BARS_STATUS%"=="255" set "STOPPED=1"
if "%BARS_STATUS%"=="123" set "STOPPED=1"
if "%BARS_STATUS%"=="%CTRL_C%" set "STOPPED=1"
rem The last of cropdetect's lines, which end " crop=W:H:X:Y" (ffmpeg's other
rem lines hold no " crop=").
set "CROP="
for /f "usebackq tokens=1* delims==" %%A in ("%WORK%\bars.txt") do call :crop_line "%%A" "%%B"
if not defined CROP goto :eof
for /f "tokens=1-4 delims=:" %%A in ("%CROP%") do (
  set /a CROP_W=%%A, CROP_H=%%B, CROP_X=%%C, CROP_Y=%%D 2>nul
)
if %CROP_W% leq 0 goto :eof
if %CROP_H% leq 0 goto :eof
if %CROP_X% lss 0 goto :eof
if %CROP_Y% lss 0 goto :eof
set /a EDGE_TOP=CROP_Y, EDGE_BOTTOM=BARS_HEIGHT-CROP_H-CROP_Y, EDGE_LEFT=CROP_X, EDGE_RIGHT=BARS_WIDTH-CROP_W-CROP_X
if %EDGE_BOTTOM% lss 0 goto :eof
if %EDGE_RIGHT% lss 0 goto :eof
if not defined BARS_SEEN (
  set /a BARS_TOP=EDGE_TOP, BARS_BOTTOM=EDGE_BOTTOM, BARS_LEFT=EDGE_LEFT, BARS_RIGHT=EDGE_RIGHT
  set "BARS_SEEN=1"
  goto :eof
)
if %EDGE_TOP% lss %BARS_TOP% set "BARS_TOP=%EDGE_TOP%"
if %EDGE_BOTTOM% lss %BARS_BOTTOM% set "BARS_BOTTOM=%EDGE_BOTTOM%"
if %EDGE_LEFT% lss %BARS_LEFT% set "BARS_LEFT=%EDGE_LEFT%"
if %EDGE_RIGHT% lss %BARS_RIGHT% set "BARS_RIGHT=%EDGE_RIGHT%"
goto :eof

rem crop_line BEFORE AFTER: a line of ffmpeg's cut at its first "=": when
rem BEFORE ends in " crop", AFTER is cropdetect's W:H:X:Y.
:crop_line
set "BEFORE=%~1"
if "%BEFORE:~-5%"==" crop" set "CROP=%~2"
goto :eof

rem bars_as_trelvik_takes_them: TOP ... RIGHT for a file that trelvik does
rem not read, from trelvik's run on the batch file's own file with BARS
rem ahead of the crop options.
:bars_as_trelvik_takes_them
"%TRELVIK%" "%WORK%\crops.avi" %BARS% %CROPS% >"%LOG%"
for /f "usebackq tokens=1,3,5,7,9 delims== " %%A in (`type "%LOG%"`) do (
  if "%%A"=="Cropping:" set /a TOP=%%B, BOTTOM=%%C, LEFT=%%D, RIGHT=%%E
)
goto :eof

rem shape_name: the shape of the cropped picture shown, as people name it,
rem in SHAPE: 4:3, 16:9, 2.35:1 and the like when within about 2 %% of it,
rem else the width to a height of 1 (1.43:1).
:shape_name
set /a "SHAPE_WIDE=CROP_WIDTH*ASPECT_X, SHAPE_HIGH=CROP_HEIGHT*ASPECT_Y"
set /a "HUNDREDTHS=(200*SHAPE_WIDE+SHAPE_HIGH)/(2*SHAPE_HIGH)"
set /a "WHOLE=HUNDREDTHS/100, TENTHS=HUNDREDTHS/10%%10, ONES=HUNDREDTHS%%10"
set "SHAPE=%WHOLE%.%TENTHS%%ONES%:1"
call :shape_within 55 58 9:16
call :shape_within 74 76 3:4
call :shape_within 98 102 1:1
call :shape_within 123 127 5:4
call :shape_within 131 136 4:3
call :shape_within 147 153 3:2
call :shape_within 157 163 16:10
call :shape_within 174 181 16:9
call :shape_within 182 188 1.85:1
call :shape_within 230 243 2.35:1
goto :eof
:shape_within
if %HUNDREDTHS% geq %1 if %HUNDREDTHS% leq %2 set "SHAPE=%3"
goto :eof

rem nearest4 VARIABLE NUMERATOR DENOMINATOR: the multiple of 4 nearest the
rem exact quotient, into VARIABLE, halves going down, as trelvik rounds.
rem Rounding the quotient truncated first could land on the farther
rem multiple (74.25 would give 72).
:nearest4
set /a "NUMERATOR=%2, DENOMINATOR=%3"
set /a "%1=(NUMERATOR+2*DENOMINATOR-1)/(4*DENOMINATOR)*4"
goto :eof
