{ A test host that loads Lumeto_Win.dll as the chain's host does: the six
  entry points declared with the host's own types and its default (register)
  convention, SetLibOpen and ResetLibOpen exported from this executable.

  KrvTestHost [SCREENSHOT.png]

  Checks the listing texts and icons, opens the dashboard inside its own
  window, saves a screenshot, resizes (NewPosition), closes the dashboard,
  opens it again and destroys its window; opens it a third time, drives a
  detail window, its print preview and a save dialog from the keyboard and
  destroys its window with all three open. Writes one line per step and ends
  with exit code 0 when every check held. }
program KrvTestHost;

{$mode delphiunicode}
{$apptype console}
{$codepage utf8}

uses
  Windows, Messages, SysUtils;

type
  TCallProc = procedure(Caption: string; ParentWindow: HWND; LibToken: Integer;
    Arg4: Integer; Arg5, Arg6, Arg7, Arg8: string);
  TTextProc = function: WideString;
  TIntProc = function: Integer;
  TPlainProc = procedure;

var
  SetCount, ResetCount: Integer;
  SetToken, ResetToken: Integer;
  Failures: Integer;
  HostWindow: HWND;

procedure SetLibOpen(LibToken: Integer);
begin
  Inc(SetCount);
  SetToken := LibToken;
  WriteLn('SetLibOpen ', LibToken);
end;

procedure ResetLibOpen(LibToken: Integer);
begin
  Inc(ResetCount);
  ResetToken := LibToken;
  WriteLn('ResetLibOpen ', LibToken);
end;

exports
  SetLibOpen, ResetLibOpen;

procedure Check(Ok: Boolean; const What: string);
begin
  if Ok then
    WriteLn('ok: ', What)
  else
  begin
    WriteLn('FALHOU: ', What);
    Inc(Failures);
  end;
end;

{ Runs the message loop for about Ms milliseconds. }
procedure Pump(Ms: DWORD);
var
  Msg: TMsg;
  Stop: DWORD;
begin
  Stop := GetTickCount + Ms;
  repeat
    while PeekMessageW(@Msg, 0, 0, 0, PM_REMOVE) do
    begin
      TranslateMessage(@Msg);
      DispatchMessageW(@Msg);
    end;
    Sleep(10);
  until GetTickCount >= Stop;
end;

function HostProc(Wnd: HWND; Msg: UINT; WP: WPARAM; LP: LPARAM): LRESULT; stdcall;
begin
  if Msg = WM_DESTROY then
  begin
    Result := 0;
    Exit;
  end;
  Result := DefWindowProcW(Wnd, Msg, WP, LP);
end;

function MakeHostWindow: HWND;
var
  Cls: WNDCLASSW;
begin
  FillChar(Cls, SizeOf(Cls), 0);
  Cls.lpfnWndProc := @HostProc;
  Cls.hInstance := HInstance;
  Cls.hCursor := LoadCursor(0, IDC_ARROW);
  Cls.hbrBackground := GetStockObject(GRAY_BRUSH);
  Cls.lpszClassName := 'KRVTestHost';
  Windows.RegisterClassW(Cls);
  Result := CreateWindowExW(0, 'KRVTestHost', 'KRV', WS_OVERLAPPEDWINDOW or WS_CLIPCHILDREN,
    0, 0, 1280, 860, 0, 0, HInstance, nil);
  ShowWindow(Result, SW_SHOW);
  UpdateWindow(Result);
end;

{ The first child window of the host's window: the dashboard. }
function Dashboard(Parent: HWND): HWND;
begin
  Result := GetWindow(Parent, GW_CHILD);
end;

function ClientSize(Wnd: HWND): TPoint;
var
  R: TRect;
begin
  GetClientRect(Wnd, R);
  Result.X := R.Right - R.Left;
  Result.Y := R.Bottom - R.Top;
end;

{ --- a PNG of the window through GDI+ --- }
type
  TGdiplusStartupInput = record
    GdiplusVersion: UINT32;
    DebugEventCallback: Pointer;
    SuppressBackgroundThread: BOOL;
    SuppressExternalCodecs: BOOL;
  end;

function GdiplusStartup(out Token: ULONG_PTR; const Input: TGdiplusStartupInput;
  Output: Pointer): Integer; stdcall; external 'gdiplus.dll';
procedure GdiplusShutdown(Token: ULONG_PTR); stdcall; external 'gdiplus.dll';
function GdipCreateBitmapFromHBITMAP(Bmp: HBITMAP; Pal: HPALETTE; out Bitmap: Pointer): Integer;
  stdcall; external 'gdiplus.dll';
function GdipSaveImageToFile(Image: Pointer; FileName: PWideChar; const Encoder: TGUID;
  Params: Pointer): Integer; stdcall; external 'gdiplus.dll';
function GdipDisposeImage(Image: Pointer): Integer; stdcall; external 'gdiplus.dll';

const
  PngEncoder: TGUID = '{557CF406-1A04-11D3-9A73-0000F81EF32E}';

function SaveScreenshot(Wnd: HWND; const FileName: string): Boolean;
var
  Input: TGdiplusStartupInput;
  Token: ULONG_PTR;
  R: TRect;
  Screen, Mem: HDC;
  Bmp: HBITMAP;
  Old: HGDIOBJ;
  Image: Pointer;
begin
  Result := False;
  GetWindowRect(Wnd, R);
  Screen := GetDC(0);
  Mem := CreateCompatibleDC(Screen);
  Bmp := CreateCompatibleBitmap(Screen, R.Right - R.Left, R.Bottom - R.Top);
  Old := SelectObject(Mem, Bmp);
  BitBlt(Mem, 0, 0, R.Right - R.Left, R.Bottom - R.Top, Screen, R.Left, R.Top, SRCCOPY);
  SelectObject(Mem, Old);
  FillChar(Input, SizeOf(Input), 0);
  Input.GdiplusVersion := 1;
  if GdiplusStartup(Token, Input, nil) = 0 then
  begin
    if GdipCreateBitmapFromHBITMAP(Bmp, 0, Image) = 0 then
    begin
      Result := GdipSaveImageToFile(Image, PWideChar(FileName), PngEncoder, nil) = 0;
      GdipDisposeImage(Image);
    end;
    GdiplusShutdown(Token);
  end;
  DeleteObject(Bmp);
  DeleteDC(Mem);
  ReleaseDC(0, Screen);
end;

{ --- the host's window destroyed with the module's windows open --- }
var
  Step: Integer;
  StepAt, DestroyedAt: DWORD;
  Scene: HWND;
  DetailWnd, PreviewWnd, DialogWnd: HWND;
  Timer: UINT_PTR;
  Deadline: DWORD;

procedure Key(Vk: Byte; Ctrl: Boolean);
begin
  if Ctrl then
    keybd_event(VK_CONTROL, 0, 0, 0);
  keybd_event(Vk, 0, 0, 0);
  keybd_event(Vk, 0, KEYEVENTF_KEYUP, 0);
  if Ctrl then
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
end;

function CountVisible(Wnd: HWND; Count: LPARAM): BOOL; stdcall;
begin
  if IsWindowVisible(Wnd) then
    Inc(PInteger(Count)^);
  Result := True;
end;

{ The visible top-level windows of this thread: the host's and the module's. }
function VisibleWindows: Integer;
begin
  Result := 0;
  EnumThreadWindows(GetCurrentThreadId, @CountVisible, LPARAM(@Result));
end;

var
  OwnedBy, Owned: HWND;

function FindOwned(Wnd: HWND; Unused: LPARAM): BOOL; stdcall;
begin
  if IsWindowVisible(Wnd) and (GetWindow(Wnd, GW_OWNER) = OwnedBy) then
    Owned := Wnd;
  Result := True;
end;

{ A visible window of this thread owned by Owner (a dialog over it), or 0. }
function OwnedWindow(Owner: HWND): HWND;
begin
  OwnedBy := Owner;
  Owned := 0;
  EnumThreadWindows(GetCurrentThreadId, @FindOwned, 0);
  Result := Owned;
end;

{ A click on the figure of Estoque, Entradas (the board's layout is fixed in
  pixels) opens its detail window. }
procedure OpenDetail;
var
  P: TPoint;
begin
  SetForegroundWindow(Scene);
  P.X := 356;
  P.Y := 58;
  ClientToScreen(Dashboard(Scene), P);
  SetCursorPos(P.X, P.Y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
end;

{ Driven by a timer, since each window of the module runs its own loop. Each
  step waits (up to a limit) for the window the step before opened; the last
  destroys the host's window while the detail window, the preview and the
  save dialog are open. }
procedure Tick(Wnd: HWND; Msg: UINT; Id: UINT_PTR; Time: DWORD); stdcall;
var
  Active: HWND;
  Waited: Boolean;

  { True once Ok holds, or once the step has waited Limit ms (Waited). }
  function Ready(Ok: Boolean; Limit: DWORD): Boolean;
  begin
    Waited := not Ok;
    Result := Ok or (GetTickCount > StepAt + Limit);
  end;

  function Opened(Ok: Boolean): Boolean;
  begin
    Result := Ok and (Active <> 0) and IsWindowVisible(Active);
  end;

begin
  Active := GetForegroundWindow;
  case Step of
    0: SetForegroundWindow(Scene); { the host's window active, as a user left it }
    1: begin
         if not Ready(GetForegroundWindow = Scene, 1000) then
           Exit;
         OpenDetail;
       end;
    2: begin
         if not Ready(Opened(Active <> Scene), 20000) then
           Exit;
         DetailWnd := Active;
         if Waited and (ParamCount >= 1) then
           SaveScreenshot(GetDesktopWindow, ChangeFileExt(ParamStr(1), '-detalhe.png'));
         Check(not Waited, 'a janela do detalhe abriu ativa, com o teclado');
         Key(VK_ESCAPE, False);
       end;
    3: begin
         if not Ready(not IsWindowVisible(DetailWnd), 3000) then
           Exit;
         Check(not Waited, 'Esc fechou o detalhe logo ao abrir');
         OpenDetail;
       end;
    4: begin
         if not Ready(Opened(Active <> Scene), 20000) then
           Exit;
         DetailWnd := Active;
         Check(not Waited, 'o detalhe abriu de novo, ativo');
         Key(Ord('P'), True);
       end;
    5: begin
         if not Ready(Opened((Active <> Scene) and (Active <> DetailWnd)), 15000) then
           Exit;
         PreviewWnd := Active;
         Check(not Waited, 'a visualização da impressão abriu ativa (Ctrl+P no detalhe)');
         Key(Ord('S'), True);
       end;
    6: begin
         DialogWnd := OwnedWindow(PreviewWnd);
         if not Ready(DialogWnd <> 0, 10000) then
           Exit;
         Check(not Waited, 'o diálogo de salvar abriu sobre a visualização (Ctrl+S)');
         if ParamCount >= 1 then
           SaveScreenshot(GetDesktopWindow, ChangeFileExt(ParamStr(1), '-dialogos.png'));
         DestroyedAt := GetTickCount;
         DestroyWindow(Scene);
       end;
    7: begin
       if IsWindowVisible(DialogWnd) then
         Exit;
       WriteLn('o diálogo de salvar fechou ', GetTickCount - DestroyedAt, ' ms depois');
     end;
  else
    { The loops of the module's windows should end at once: a host left
      inside them never gets its own loop back. }
    if GetTickCount > DestroyedAt + 20000 then
    begin
      WriteLn('FALHOU: o controle não voltou ao hospedeiro depois de destruir a janela');
      ExitProcess(1);
    end;
    Exit;
  end;
  Inc(Step);
  StepAt := GetTickCount;
end;

var
  Lib: HMODULE;
  CallProc: TCallProc;
  Description, Category: TTextProc;
  SelectIcon, CategoryIcon: TIntProc;
  NewPosition: TPlainProc;
  Text: WideString;
  Child: HWND;
  Size, ChildSize: TPoint;
begin
  SetTextCodePage(Output, CP_UTF8);
  Failures := 0;
  Lib := LoadLibraryW('Lumeto_Win.dll');
  if Lib = 0 then
  begin
    WriteLn('FALHOU: Lumeto_Win.dll não carregou (erro ', GetLastError, ')');
    Halt(2);
  end;
  @CallProc := GetProcAddress(Lib, 'CallProc');
  @Description := GetProcAddress(Lib, 'Description');
  @Category := GetProcAddress(Lib, 'Category');
  @SelectIcon := GetProcAddress(Lib, 'SelectIcon');
  @CategoryIcon := GetProcAddress(Lib, 'CategoryIcon');
  @NewPosition := GetProcAddress(Lib, 'NewPosition');
  Check(Assigned(CallProc) and Assigned(Description) and Assigned(Category) and
    Assigned(SelectIcon) and Assigned(CategoryIcon) and Assigned(NewPosition),
    'as seis funções exportadas pelo nome');
  if Failures > 0 then
    Halt(1);

  { A result variable that already holds a text: the module frees it. }
  Text := 'antigo';
  Text := Description();
  Check(Text = 'Clientes', 'Description = "Clientes" (' + Text + ')');
  Text := Category();
  Check(Text = 'Cadastros', 'Category = "Cadastros" (' + Text + ')');
  Check(SelectIcon() = 18, 'SelectIcon = 18');
  Check(CategoryIcon() = 0, 'CategoryIcon = 0');
  NewPosition(); { before any opening: nothing happens }

  HostWindow := MakeHostWindow;
  CallProc('Balancete', HostWindow, 4711, 99, 'a', 'b', 'c', 'd');
  Check((SetCount = 1) and (SetToken = 4711), 'SetLibOpen veio uma vez, com o token 4711');
  Check(ResetCount = 0, 'nenhum ResetLibOpen durante a abertura');
  Child := Dashboard(HostWindow);
  Check(Child <> 0, 'o painel é uma janela filha da janela do hospedeiro');
  Pump(3000);
  Size := ClientSize(HostWindow);
  ChildSize := ClientSize(Child);
  Check((ChildSize.X = Size.X) and (ChildSize.Y = Size.Y),
    Format('o painel ocupa a área do hospedeiro (%dx%d de %dx%d)',
    [ChildSize.X, ChildSize.Y, Size.X, Size.Y]));
  if ParamCount >= 1 then
    Check(SaveScreenshot(HostWindow, ParamStr(1)), 'captura gravada em ' + ParamStr(1));

  SetWindowPos(HostWindow, 0, 0, 0, 1024, 700, SWP_NOMOVE or SWP_NOZORDER);
  NewPosition();
  Pump(1000);
  Size := ClientSize(HostWindow);
  ChildSize := ClientSize(Dashboard(HostWindow));
  Check((ChildSize.X = Size.X) and (ChildSize.Y = Size.Y),
    Format('NewPosition: o painel acompanha o novo tamanho (%dx%d de %dx%d)',
    [ChildSize.X, ChildSize.Y, Size.X, Size.Y]));

  { The dashboard closes as a window does. }
  PostMessageW(Dashboard(HostWindow), WM_CLOSE, 0, 0);
  Pump(1500);
  Check((ResetCount = 1) and (ResetToken = 4711), 'ResetLibOpen veio uma vez, com o token 4711');
  Check(Dashboard(HostWindow) = 0, 'o painel fechado saiu da janela do hospedeiro');

  { Opened again, then the host's window goes away with it. }
  CallProc('Balancete', HostWindow, 4712, 0, '', '', '', '');
  Check((SetCount = 2) and (SetToken = 4712), 'a segunda abertura avisou SetLibOpen 4712');
  Pump(1000);
  DestroyWindow(HostWindow);
  Pump(1000);
  Check((ResetCount = 2) and (ResetToken = 4712),
    'destruir a janela do hospedeiro fechou o painel (ResetLibOpen 4712)');
  Pump(500);
  NewPosition(); { the remembered window is gone: nothing happens }
  Check(ResetCount = 2, 'ResetLibOpen uma vez por abertura');

  { A third opening: a detail window, its print preview and a save dialog
    open when the host destroys its window. }
  Scene := MakeHostWindow;
  CallProc('Balancete', Scene, 4713, 0, '', '', '', '');
  Pump(2500);
  Step := 0;
  StepAt := GetTickCount;
  Deadline := GetTickCount + 120000;
  Timer := SetTimer(0, 0, 200, TIMERPROC(@Tick));
  repeat
    Pump(100); { returns only once the module's loops have ended }
  until (Step > 6) or (GetTickCount > Deadline);
  WriteLn('o hospedeiro voltou ', GetTickCount - DestroyedAt, ' ms depois');
  KillTimer(0, Timer);
  Check(Step > 6, 'os passos até destruir a janela do hospedeiro correram');
  Check(GetTickCount - DestroyedAt < 15000,
    Format('o controle voltou ao hospedeiro (%d ms depois de destruir a janela)',
    [GetTickCount - DestroyedAt]));
  Pump(1000);
  Check((ResetCount = 3) and (ResetToken = 4713),
    'destruir a janela com o detalhe aberto fechou o painel (ResetLibOpen 4713)');
  Check(VisibleWindows = 0, Format('nenhuma janela do módulo ficou aberta (%d visíveis)',
    [VisibleWindows]));

  if Failures = 0 then
    WriteLn('KrvTestHost: tudo certo')
  else
    WriteLn('KrvTestHost: ', Failures, ' verificação(ões) falharam');
  Halt(Ord(Failures > 0));
end.
