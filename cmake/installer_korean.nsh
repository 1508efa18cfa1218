; The Korean of the installer's and the uninstaller's pages, as Korean
; Windows writes it: it replaces those of NSIS's and Modern UI's stock
; Korean strings that these pages show (Korean.nlf and Korean.nsh of
; NSIS's "Language files"), whose spacing, particles and words are not
; Windows' own. cmake/NSIS.template.in includes it right after
; MUI_LANGUAGE "Korean"; only the Korean strings change.
;
; A sentence that names the program as the object names wordfilter
; alone, which takes 를: after a version number the particle would
; depend on how its last digit reads. The buttons carry the keys of the
; English ones, written after the word as Korean Windows writes them.
;
; This file is UTF-8 with a byte-order mark: makensis reads it so.

; NSIS's own strings (the ^ names of Korean.nlf): a LangString of the
; same name and language replaces them.
LangString ^BackBtn ${LANG_KOREAN} "< 뒤로(&B)"
LangString ^NextBtn ${LANG_KOREAN} "다음(&N) >"
LangString ^InstallBtn ${LANG_KOREAN} "설치(&I)"
LangString ^UninstallBtn ${LANG_KOREAN} "제거(&U)"
LangString ^CloseBtn ${LANG_KOREAN} "닫기(&C)"
LangString ^BrowseBtn ${LANG_KOREAN} "찾아보기(&R)..."
LangString ^ShowDetailsBtn ${LANG_KOREAN} "자세히 보기(&D)"
LangString ^ClickNext ${LANG_KOREAN} "계속하려면 [다음]을 클릭하세요."
LangString ^ClickInstall ${LANG_KOREAN} "설치를 시작하려면 [설치]를 클릭하세요."
LangString ^ClickUninstall ${LANG_KOREAN} "제거를 시작하려면 [제거]를 클릭하세요."

; The folder page.
; Each sentence on a line of its own: the page would break a line within
; a word.
LangString ^DirText ${LANG_KOREAN} "설치 프로그램이 다음 폴더에 wordfilter를 설치합니다.$\r$\n다른 폴더에 설치하려면 [찾아보기]를 클릭하여 다른 폴더를 선택하세요.$\r$\n$_CLICK"
LangString ^DirSubText ${LANG_KOREAN} "대상 폴더"
LangString ^DirBrowseText ${LANG_KOREAN} "wordfilter를 설치할 폴더를 선택하세요:"
LangString ^SpaceAvailable ${LANG_KOREAN} "사용 가능한 디스크 공간: "

; The uninstaller's first page.
LangString ^UninstallingText ${LANG_KOREAN} "다음 폴더에서 wordfilter를 제거합니다. $_CLICK"
LangString ^UninstallingSubText ${LANG_KOREAN} "제거할 폴더:"

; The lines of the details list, and the messages of a file that cannot
; be written.
LangString ^Extract ${LANG_KOREAN} "압축 풀기: "
LangString ^CreateFolder ${LANG_KOREAN} "폴더 만들기: "
LangString ^CreateShortcut ${LANG_KOREAN} "바로 가기 만들기: "
LangString ^CreatedUninstaller ${LANG_KOREAN} "제거 프로그램 만들기: "
LangString ^DeleteOnReboot ${LANG_KOREAN} "다시 시작할 때 삭제: "
LangString ^Rename ${LANG_KOREAN} "이름 바꾸기: "
LangString ^RenameOnReboot ${LANG_KOREAN} "다시 시작할 때 이름 바꾸기: "
LangString ^CantWrite ${LANG_KOREAN} "쓸 수 없음: "
LangString ^ErrorCreating ${LANG_KOREAN} "만들 수 없음: "
LangString ^ErrorCreatingShortcut ${LANG_KOREAN} "바로 가기를 만들 수 없음: "
LangString ^ErrorWriting ${LANG_KOREAN} "압축 풀기: 파일에 쓰는 중 오류 발생 "
LangString ^ErrorDecompressing ${LANG_KOREAN} "압축을 풀 수 없습니다. 설치 프로그램이 손상되었습니다."
LangString ^InvalidOpcode ${LANG_KOREAN} "설치 프로그램 손상: 잘못된 명령 코드"
LangString ^CopyDetails ${LANG_KOREAN} "자세한 내용을 클립보드에 복사"
LangString ^FileError ${LANG_KOREAN} "파일을 쓰기용으로 열 수 없습니다:$\r$\n$\r$\n$0$\r$\n$\r$\n설치를 중단하려면 [중단],$\r$\n다시 시도하려면 [다시 시도],$\r$\n이 파일을 건너뛰려면 [무시]를 클릭하세요."
LangString ^FileError_NoIgnore ${LANG_KOREAN} "파일을 쓰기용으로 열 수 없습니다:$\r$\n$\r$\n$0$\r$\n$\r$\n다시 시도하려면 [다시 시도],$\r$\n설치를 취소하려면 [취소]를 클릭하세요."

; Modern UI's headings. MUI_LANGUAGE has already set these names for
; Korean, so makensis takes each LangString below as a second setting and
; warns (6030); replacing them is the point, and only that warning is
; silenced, for these lines alone.
!pragma warning push
!pragma warning disable 6030
LangString MUI_TEXT_DIRECTORY_SUBTITLE ${LANG_KOREAN} "wordfilter를 설치할 폴더를 선택하세요."
LangString MUI_TEXT_INSTALLING_TITLE ${LANG_KOREAN} "설치 중"
LangString MUI_TEXT_INSTALLING_SUBTITLE ${LANG_KOREAN} "wordfilter를 설치하는 동안 기다려 주세요."
LangString MUI_TEXT_ABORT_TITLE ${LANG_KOREAN} "설치 중단"
LangString MUI_TEXT_ABORT_SUBTITLE ${LANG_KOREAN} "설치를 완료하지 못했습니다."
LangString MUI_UNTEXT_CONFIRM_SUBTITLE ${LANG_KOREAN} "컴퓨터에서 wordfilter를 제거합니다."
LangString MUI_UNTEXT_UNINSTALLING_TITLE ${LANG_KOREAN} "제거 중"
LangString MUI_UNTEXT_UNINSTALLING_SUBTITLE ${LANG_KOREAN} "wordfilter를 제거하는 동안 기다려 주세요."
LangString MUI_UNTEXT_FINISH_TITLE ${LANG_KOREAN} "제거 완료"
LangString MUI_UNTEXT_FINISH_SUBTITLE ${LANG_KOREAN} "제거가 성공적으로 완료되었습니다."
LangString MUI_UNTEXT_ABORT_TITLE ${LANG_KOREAN} "제거 중단"
LangString MUI_UNTEXT_ABORT_SUBTITLE ${LANG_KOREAN} "제거를 완료하지 못했습니다."
!pragma warning pop
